/*
 * Defines janela() alone; doNucleo() of the same class is in Nucleo.cpp.
 */
#include "Classe.h"

int nucleo::Classe::janela() { return 2; }
