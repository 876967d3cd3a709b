#pragma once
// The node of a virtual tree. Only the tree and its helpers see inside; callers hold
// PVirtualNode handles, which stay valid for as long as the node lives.

#include <QString>
#include <cstdint>
#include <vector>

namespace qv {

class VirtualTree;

struct VirtualNode {
    enum Flag : std::uint8_t {
        Expanded = 1,
        Selected = 2,
    };

    VirtualNode *parent = nullptr;
    std::vector<VirtualNode *> children;
    VirtualTree *owner = nullptr;
    void *data = nullptr;          // the caller's record, created by the tree's record type
    QString text;                  // default text of the main column
    int index = 0;                 // position among the parent's children
    int imageIndex = -1;           // default image of the main column
    std::uint8_t flags = 0;
    std::uint8_t checkType = 0;    // qv::CheckType
    std::uint8_t checkState = 0;   // qv::CheckState

    bool Has(Flag f) const { return (flags & f) != 0; }
    void Set(Flag f, bool on) { flags = on ? std::uint8_t(flags | f) : std::uint8_t(flags & ~f); }
};

} // namespace qv
