#pragma once
// A stand-in for the main window class.
