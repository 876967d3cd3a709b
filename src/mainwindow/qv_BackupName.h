#pragma once
// The names of backups: they live with the archive writer of the tools library, which the
// Backups dialog and every quick backup share.

#include "tools/qv_BackupZip.h"
