#pragma once
#include <QPrinter>
