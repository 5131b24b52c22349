#include "plataforma/rtl/Excecoes.h"
