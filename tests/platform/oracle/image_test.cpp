// An in-memory database made from an image: the same objects, rows and sequences as the source,
// a life of its own afterwards (it grows past the image, commits and rolls back), and an image
// that holds no database refused when the copy is made.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_image_test {

using namespace oracle;

namespace {

QByteArray sourceImage()
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    s->execute("CREATE TABLE KORVEL.T (K NUMBER(8) PRIMARY KEY, V VARCHAR2(200))");
    s->execute("CREATE SEQUENCE KORVEL.SQ_T START WITH 10");
    s->execute("INSERT INTO KORVEL.T VALUES (1, 'um')");
    s->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL");
    s->commit();
    return db->image();
}

TEST(DatabaseImage, ACopyHoldsTheSourceAndGrowsOnItsOwn)
{
    const QByteArray image = sourceImage();
    auto db = Database::openImage(image);
    auto s = db->openSession();
    EXPECT_EQ(s->selectValue("SELECT V FROM KORVEL.T WHERE K = 1").AsString(), QStringLiteral("um"));
    EXPECT_EQ(s->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsInteger(), 11);
    // Rows many times the image's size, a rollback and a commit.
    auto ins = s->prepare("INSERT INTO KORVEL.T VALUES (:K, RPAD('x', 200, 'y'))");
    for (int k = 2; k <= 5000; ++k) {
        ins->bind(0, k);
        ins->execute();
    }
    s->commit();
    s->execute("DELETE FROM KORVEL.T WHERE K > 100");
    s->rollback();
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 5000);
    EXPECT_GT(db->image().size(), 20 * image.size());
    // The source's image is untouched by its copy.
    auto again = Database::openImage(image)->openSession();
    EXPECT_EQ(again->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 1);
}

// Copies of one image share nothing of each other's catalogue: a column added in one, a table
// dropped or a sequence drawn there is not seen by the next copy.
TEST(DatabaseImage, ACopysDefinitionsNeverReachTheNextCopy)
{
    const QByteArray image = sourceImage();
    auto a = Database::openImage(image)->openSession();
    a->execute("ALTER TABLE KORVEL.T ADD (W NUMBER DEFAULT 7)");
    a->execute("CREATE TABLE KORVEL.SOBRA (X NUMBER)");
    EXPECT_EQ(a->selectValue("SELECT W FROM KORVEL.T WHERE K = 1").AsInteger(), 7);
    EXPECT_EQ(a->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsInteger(), 11);
    a->execute("DROP TABLE KORVEL.T");
    auto b = Database::openImage(image)->openSession();
    EXPECT_EQ(b->selectValue("SELECT V FROM KORVEL.T WHERE K = 1").AsString(), QStringLiteral("um"));
    EXPECT_EQ(b->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsInteger(), 11);
    const char* const absent[] = {"SELECT W FROM KORVEL.T", "SELECT X FROM KORVEL.SOBRA"};
    for (const char* sql : absent) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(b->selectValue(QString::fromLatin1(sql)), OracleError);
    }
}

TEST(DatabaseImage, AnImageOfNoDatabaseIsRefused)
{
    const QByteArray images[] = {QByteArray("isto não é um banco de dados"), QByteArray(8192, '\0')};
    for (const QByteArray& image : images) {
        SCOPED_TRACE(image.size());
        try {
            Database::openImage(image);
            ADD_FAILURE() << "an image of no database was taken";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 1157) << e.message().toStdString();
        }
    }
}

} // namespace

} // namespace oracle_image_test
