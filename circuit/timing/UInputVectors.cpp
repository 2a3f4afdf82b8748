#include "UInputVectors.h"
