#include "plataforma/rtl/Variant.h"
