#include "DbTestUtil.h"

#include "platform/db/DbErrors.h"
#include "platform/db/Transaction.h"

class TransactionTest : public dbtest::DbFixture {
protected:
    int count() const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID] FROM [E4]"), const_cast<db::Connection&>(cnn));
        return rs.RecordCount();
    }
    void insert(int id) { cnn.execute(QStringLiteral("INSERT INTO [E4] ([ID]) VALUES (%1)").arg(id)); }
};

TEST_F(TransactionTest, CommitKeepsAndLeavingWithoutCommitRollsBack)
{
    {
        db::Transaction t(cnn);
        insert(1);
        t.commit();
    }
    EXPECT_EQ(count(), 1);
    try {
        db::Transaction t(cnn);
        insert(2);
        cnn.execute(QStringLiteral("INSERT INTO [KEINE] ([ID]) VALUES (3)")); // refused
        t.commit();
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), db::errDbNoTable);
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(TransactionTest, InnerCommitIsUndoneByTheOuterRollback)
{
    {
        db::Transaction outer(cnn);
        insert(1);
        {
            db::Transaction inner(cnn);
            insert(2);
            inner.commit();
        }
        EXPECT_EQ(count(), 2);
    }
    EXPECT_EQ(count(), 0);
    {
        db::Transaction outer(cnn);
        {
            db::Transaction inner(cnn);
            insert(5);
        } // inner rolled back, outer goes on
        insert(6);
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
}
