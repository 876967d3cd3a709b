#include "FuzzTarget.h"

#include "platform/tree/VirtualTree.h"

QV_FUZZ_TARGET(treestream)
{
    static qv::VirtualTree *tree = new qv::VirtualTree;
    tree->LoadFromByteArray(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    tree->LoadFromByteArray(tree->SaveToByteArray());
}
