#pragma once
// The second data module: connections to project databases besides the open one — a second
// project to write into, an import source and its translation, and up to ten registered
// projects whose pages the open project references (slot n is the n-th register row).

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <array>
#include <memory>

namespace qv {

class Tdm;

class Tdm2 {
public:
    static constexpr int kSlots = 10;
    explicit Tdm2(Tdm &dm);
    ~Tdm2();
    Tdm2(const Tdm2 &) = delete;
    Tdm2 &operator=(const Tdm2 &) = delete;

    // Second project.
    Connection db2;
    DataSet dsX, dsA;
    Command dsCommand;
    // Import source and its translation.
    Connection db3, db4;
    DataSet dsIT, dsIP, dsILinks, dsICon, dsIVar, dsIK, dsIKT, dsVTDb, dsTrVTDb, dsTrX;
    DataSet dsTrIT, dsTrIP, dsTrIVar;

    struct Slot {
        Connection db, dbTr;
        DataSet dsRT, dsRP, dsRL, dsRTrT, dsRTrP;
        int id = 0; // ProjectRegister.ID, 0 when empty
    };
    Slot &Referenced(int n) { return *m_slots.at(size_t(n)); } // n from 0

    bool OpenProjectDatabase(const QString &fileName);
    bool OpenImportProjectDatabase(const QString &fileName);
    bool OpenTrImportProjectDatabase(const QString &fileName);
    bool OpenReferencedProjectDatabase(const QString &fileName, Connection &connection);
    bool OpenReferencedProjects();
    bool CloseReferencedProjects();
    bool OpenReferencedTrProjects(const QString &language);
    bool CloseReferencedTrProjects();
    DataSet *GetReferencedDataSet(int registerId, bool topics);
    DataSet *GetTrReferencedDataSet(int registerId, bool topics);
    DataSet *GetReferencedLinksDataSet(int registerId);

private:
    bool OpenOne(Connection &c, const QString &fileName, const char *okLog, const char *routine, bool warnOnlyWithTexts);
    Slot *SlotOf(int registerId);

    Tdm &m_dm;
    std::array<std::unique_ptr<Slot>, kSlots> m_slots;
};

extern Tdm2 *dm2;

} // namespace qv
