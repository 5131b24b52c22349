#pragma once
// Symbols of the shared engine library (libkavro_bd.so: run-time pieces and the
// database layer). The module is built with hidden visibility; classes marked
// here keep one typeinfo across both libraries, so an exception thrown by the
// engine is caught by type inside the module.
#define KAVRO_API __attribute__((visibility("default")))
