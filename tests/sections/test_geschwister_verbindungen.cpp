// One connection per sibling database while a drawing runs, and the files
// given back to their own programs once it has ended.

#include "SectionFixture.h"

#include "data/clsDATEN.h"
#include "platform/db/Connection.h"
#include "platform/vb/Errors.h"

namespace {

class Verbindungen : public SectionTest {};

TEST_F(Verbindungen, AccessorsShareOneConnectionPerFileOnlyWhileTheScopeLives)
{
    const auto binden = [](clsDATEN& d, const char* db) {
        bool da = false;
        d.EMDB(QString::fromLatin1(db), da);
        EXPECT_TRUE(da) << db;
        d.ETABELLE(QStringLiteral("E1"));
    };
    clsDATEN vorher1, vorher2;
    binden(vorher1, "TESKARO");
    binden(vorher2, "TESKARO");
    EXPECT_NE(vorher1.connection(), vorher2.connection());

    db::Connection* geteilt = nullptr;
    {
        data::GeschwisterVerbindungen scope;
        clsDATEN a, b, c;
        binden(a, "TESKARO");
        binden(b, "TESKARO");
        binden(c, "VUNO");
        EXPECT_EQ(a.connection(), b.connection());
        EXPECT_NE(a.connection(), c.connection());
        geteilt = a.connection();
        {
            data::GeschwisterVerbindungen innen; // nested: the outer one holds
            clsDATEN d;
            binden(d, "TESKARO");
            EXPECT_EQ(d.connection(), geteilt);
        }
        clsDATEN e;
        binden(e, "TESKARO");
        EXPECT_EQ(e.connection(), geteilt);

        // Reads go on inside the scope, and see the file's rows.
        int16_t mini = 0, maxi = 0, an = 0;
        a.ESPID(QString());
        a.INDEX(mini, maxi, an, QStringLiteral("ID"));
        EXPECT_GT(an, 0);
    }
    // Over: another program writes the file at once (no read lock is left).
    db::Connection schreiber;
    schreiber.open(sibling(QStringLiteral("TESKARO")));
    schreiber.setBusyTimeout(0);
    EXPECT_NO_THROW(schreiber.execute(QStringLiteral("UPDATE [E1] SET [KEN]=[KEN]")));

    clsDATEN danach;
    binden(danach, "TESKARO");
    EXPECT_NE(danach.connection(), geteilt);
}

} // namespace
