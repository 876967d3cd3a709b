#pragma once
// Breaks the include rule on purpose: the check must name this file.
#include "mainwindow/qv_Main.h"
