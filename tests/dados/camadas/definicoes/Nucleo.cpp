/*
 * Defines doNucleo() alone; janela() of the same class is in Janela.cpp.
 */
#include "Classe.h"

int nucleo::Classe::doNucleo() { return 1; }
