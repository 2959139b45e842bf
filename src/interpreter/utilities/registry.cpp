#include "interpreter/utilities/utilities.h"

namespace vorn::interpreter {

void RegisterDosUtilities() {}

}  // namespace vorn::interpreter
