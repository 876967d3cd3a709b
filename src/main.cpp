#include "mainwindow/qv_Startup.h"
#include "platform/system/Startup.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qv::PrepareProcess();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quorvane %s\n", QV_VERSION);
            return 0;
        }
    }
    return qv::RunProgram(argc, argv);
}
