// set-up program library
