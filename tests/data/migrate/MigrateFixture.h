#pragma once
// A project from the template with old-shape content added by SQL, opened through the
// data module; helpers to read rows back.

#include "data/DataFixture.h"
#include "data/migrate/qv_MigrateLinks.h"
#include "support/LogCapture.h"

#include <QVariant>

namespace qv::test {

struct LinkRow {
    QString to, type, window, helpFile, from;
    int width = 0;
};

class MigrateTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        state.MigrationWorkFile = Dir() + QStringLiteral("/~memoX.txt");
    }
    // Opens a project whose topics (and anything else) the SQL adds.
    void OpenProject(const QString &sql)
    {
        ASSERT_TRUE(Open(MakeProject(QStringLiteral("Old"), sql)));
    }
    std::vector<LinkRow> Links()
    {
        std::vector<LinkRow> rows;
        DataSet d(&dm->db);
        d.SetCommandText(QStringLiteral("select * from Links order by LinkID"));
        d.Open();
        for (d.First(); !d.Eof(); d.Next())
            rows.push_back({d.FieldByName(u"LinkToCS").AsString(), d.FieldByName(u"LinkType").AsString(),
                            d.FieldByName(u"Window").AsString(), d.FieldByName(u"HelpFile").AsString(),
                            d.FieldByName(u"LinkFromCS").AsString(), d.FieldByName(u"HtmlPopupWidth").AsInteger()});
        return rows;
    }
    // One value of the first row the query returns.
    QVariant Scalar(const QString &sql, const ParameterList &params = {})
    {
        DataSet d(&dm->db);
        d.SetCommandText(sql);
        for (int i = 0; i < params.Count(); ++i)
            d.ParamByName(params[i].Name()).SetValue(params[i].Value());
        d.Open();
        return d.IsEmpty() ? QVariant() : d.Fields(0).Value();
    }
    int Count(const QString &sql, const ParameterList &params = {}) { return Scalar(sql, params).toInt(); }

    TMigrationState state;
};

} // namespace qv::test
