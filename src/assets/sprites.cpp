#include "assets/sprites.h"
