#include "plataforma/rtl/TDateTime.h"
