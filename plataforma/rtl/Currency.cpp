#include "plataforma/rtl/Currency.h"
