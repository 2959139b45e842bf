#include "interpreter/interpreter.h"
