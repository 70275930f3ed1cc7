#include "PeopleDatabase.h"
#include "PostgresTestServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>
#include <db/Database.h>
#include <db/DatabaseCopy.h>
#include <db/FieldDefs.h>
#include <db/Fields.h>
#include <db/Session.h>
#include <gtest/gtest.h>
#include <memory>
#include <rtl/Exceptions.h>
#include <tools/CopyDatabaseCommand.h>

namespace {

// An alias of the session on an empty database: a temporary directory, or a schema of
// the PostgreSQL test server made anew.
class TEmptyDatabase {
public:
    explicit TEmptyDatabase(const QString& Engine = SqliteEngine);
    ~TEmptyDatabase();
    const QString& Alias() const { return FAlias; }
    QString Path() const { return FDir.path(); }
    const QMap<QString, QString>& Params() const { return FParams; }

private:
    QTemporaryDir FDir;
    QString FAlias;
    QMap<QString, QString> FParams;
};

TEmptyDatabase::TEmptyDatabase(const QString& Engine) {
    static int serial = 0;
    FAlias = QStringLiteral("CopyTarget%1").arg(++serial);
    const TConfigMode saved = Session()->ConfigMode();
    Session()->SetConfigMode({cmSession});
    if (Engine == QLatin1String(PostgresEngine)) {
        FParams = PostgresTestParams(QStringLiteral("kro_copy_test")).value();
        RecreatePostgresSchema(FParams);
        Session()->AddAlias(FAlias, QStringLiteral("POSTGRESQL"), FParams);
    } else {
        Session()->AddStandardAlias(FAlias, FDir.path(), QStringLiteral("STANDARD"));
    }
    Session()->SetConfigMode(saved);
}

TEmptyDatabase::~TEmptyDatabase() {
    const TConfigMode saved = Session()->ConfigMode();
    Session()->SetConfigMode({cmSession});
    Session()->DeleteAlias(FAlias);
    Session()->SetConfigMode(saved);
}

// A database of the session on an alias, connected while it lives.
class TOpenDatabase {
public:
    explicit TOpenDatabase(const QString& Alias) {
        FDatabase.SetDatabaseName(Alias);
        FDatabase.SetAliasName(Alias);
        FDatabase.Open();
    }
    TDatabase* Database() { return &FDatabase; }
    TDbConnection* Connection() { return FDatabase.Connection(); }

private:
    TDatabase FDatabase;
};

struct TFieldSpec {
    const char* Name;
    TFieldType Type;
    int Size;
    bool Required;
};

// A column of every field type that has a column type.
const TFieldSpec KindFields[] = {
    {"Id", ftAutoInc, 0, false},      {"Code", ftString, 20, true},
    {"Small", ftSmallint, 0, false},  {"Whole", ftInteger, 0, true},
    {"Word", ftWord, 0, false},       {"Large", ftLargeint, 0, false},
    {"Ratio", ftFloat, 0, false},     {"Price", ftCurrency, 0, false},
    {"Exact", ftBCD, 2, false},       {"Flag", ftBoolean, 0, false},
    {"Day", ftDate, 0, false},        {"Moment", ftTime, 0, false},
    {"Stamp", ftDateTime, 0, false},  {"Notes", ftMemo, 0, false},
    {"Styled", ftFmtMemo, 0, false},  {"Data", ftBlob, 0, false},
    {"Picture", ftGraphic, 0, false}, {"Typed", ftTypedBinary, 0, false},
    {"Fixed", ftBytes, 16, false},    {"Varying", ftVarBytes, 32, false},
};

QByteArray Bytes(std::initializer_list<int> Values) {
    QByteArray bytes;
    for (int value : Values)
        bytes.append(char(value));
    return bytes;
}

// The table Kinds in Alias: every field type, indexes of each kind (one on an expression
// where the engine can make one), a row of values, a row of Nulls and one of empty values.
void CreateKinds(const QString& Alias) {
    TTable kinds;
    kinds.SetDatabaseName(Alias);
    kinds.SetTableName(QStringLiteral("Kinds"));
    for (const TFieldSpec& field : KindFields)
        kinds.FieldDefs()->Add(QLatin1String(field.Name), field.Type, field.Size, field.Required);
    kinds.IndexDefs()->Add(QStringLiteral("ByCode"), QStringLiteral("Code"), {ixUnique});
    kinds.IndexDefs()->Add(QStringLiteral("ByWhole"), QStringLiteral("Whole;Small"),
                           {ixDescending});
    kinds.IndexDefs()->Add(QStringLiteral("ByCaseless"), QStringLiteral("Code"),
                           {ixCaseInsensitive});
    kinds.CreateTable();

    TOpenDatabase database(Alias);
    TDbConnection* connection = database.Connection();
    const QString insert = QStringLiteral(
        "INSERT INTO \"Kinds\" (\"Code\", \"Small\", \"Whole\", \"Word\", \"Large\", \"Ratio\", "
        "\"Price\", \"Exact\", \"Flag\", \"Day\", \"Moment\", \"Stamp\", \"Notes\", \"Styled\", "
        "\"Data\", \"Picture\", \"Typed\", \"Fixed\", \"Varying\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    connection->Execute(
        insert, {QStringLiteral("O'Hara \"Q\""), -5, 70000, 65535, qint64(1) << 40, 3.5, 1234.5,
                 12.25, true, QDate(2024, 2, 29), QTime(10, 30, 15, 250),
                 QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 5)), QStringLiteral("línea\nzwei"),
                 QStringLiteral("{\\rtf1 bold}"), Bytes({0, 1, 0, 255, 128}),
                 Bytes({137, 80, 78, 71}), Bytes({7}), QByteArray(16, 'x'), Bytes({0, 0})});
    QVariantList nulls{QStringLiteral("nulls"), Null(), 7};
    while (nulls.size() < 19)
        nulls << Null();
    connection->Execute(insert, nulls);
    connection->Execute(
        insert, {QStringLiteral(""), 0, 0, 0, 0, 0.0, 0.0, 7, false, QDate(1900, 1, 1), QTime(0, 0),
                 QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QStringLiteral(""), QStringLiteral(""),
                 QByteArray(""), QByteArray(""), QByteArray(""), QByteArray(""), QByteArray("")});
}

// Every row of a table in the order of its key.
QList<QVariantList> Rows(const QString& Alias, const QString& Table) {
    TOpenDatabase database(Alias);
    TDbConnection* connection = database.Connection();
    const std::unique_ptr<TDbStatement> select = connection->Prepare(
        QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(connection->QuoteName(Table)));
    QList<QVariantList> rows;
    while (select->Step()) {
        QVariantList row;
        for (int i = 0; i < select->ColumnCount(); ++i)
            row << select->Column(i);
        rows << row;
    }
    return rows;
}

QStringList TableNames(const QString& Alias) {
    TOpenDatabase database(Alias);
    return database.Connection()->TableNames();
}

// The field definitions of a table as its dataset reads them: "name type size [required]".
QStringList FieldDefsOf(const QString& Alias, const QString& Table) {
    TTable table;
    table.SetDatabaseName(Alias);
    table.SetTableName(Table);
    table.Open();
    QStringList defs;
    for (int i = 0; i < table.FieldDefs()->Count(); ++i) {
        const TFieldDef* def = table.FieldDefs()->Items(i);
        defs << QStringLiteral("%1 %2 %3%4")
                    .arg(def->Name(), EnumName(def->DataType()))
                    .arg(def->Size())
                    .arg(def->Required() ? QStringLiteral(" required") : QString());
    }
    return defs;
}

QStringList ExpectedKindFields() {
    QStringList defs;
    for (const TFieldSpec& field : KindFields)
        defs << QStringLiteral("%1 %2 %3%4")
                    .arg(QLatin1String(field.Name), EnumName(field.Type))
                    .arg(field.Size)
                    .arg(field.Required ? QStringLiteral(" required") : QString());
    return defs;
}

// The index definitions of a table: "name fields options".
QStringList IndexDefsOf(const QString& Alias, const QString& Table) {
    TTable table;
    table.SetDatabaseName(Alias);
    table.SetTableName(Table);
    table.IndexDefs()->Update();
    QStringList defs;
    for (int i = 0; i < table.IndexDefs()->Count(); ++i) {
        const TIndexDef* def = table.IndexDefs()->Items(i);
        QStringList options;
        for (const TIndexOption option :
             {ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression})
            if (def->Options().Contains(option))
                options << EnumName(option);
        defs << QStringLiteral("%1 %2 %3").arg(def->Name(), def->Fields(), options.join(u','));
    }
    defs.sort();
    return defs;
}

// Deletes the record of the largest key of Table and appends one: the key it gets.
qint64 KeyOfNewRecord(const QString& Alias, const QString& Table) {
    TTable table;
    table.SetDatabaseName(Alias);
    table.SetTableName(Table);
    table.Open();
    table.Last();
    table.Delete();
    table.Append();
    table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("New"));
    table.Post();
    return table.FieldByName(QStringLiteral("Id"))->AsInteger();
}

// The source of the copy tests: the People fixture with a gap in People's keys, Kinds,
// and an index on an expression, which SQLite can make.
class DatabaseCopy : public ::testing::Test {
protected:
    static constexpr int PeopleRows = 2500;

    void SetUp() override {
        RegisterFieldClasses();
        TOpenDatabase database(FSource.Alias());
        database.Connection()->Execute(QStringLiteral("DELETE FROM \"People\" WHERE \"Id\" = 3"));
        CreateKinds(FSource.Alias());
        database.Connection()->Execute(
            QStringLiteral("CREATE INDEX \"Kinds_ByLength\" ON \"Kinds\" (length(\"Notes\"))"));
    }

    // Checks what a copy into Target makes on any engine: tables, field definitions, rows.
    void ExpectCopied(const QString& Target) {
        EXPECT_EQ(TableNames(Target), Tables);
        EXPECT_EQ(FieldDefsOf(Target, QStringLiteral("Kinds")), ExpectedKindFields());
        for (const QString& table : Tables) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(Rows(Target, table), Rows(FSource.Alias(), table));
            if (table != QLatin1String("Kinds")) {
                EXPECT_EQ(FieldDefsOf(Target, table), FieldDefsOf(FSource.Alias(), table));
            }
        }
    }

    // Checks what CopyDatabase reports.
    static void ExpectReport(const QList<TCopiedTable>& Copied) {
        QStringList report;
        for (const TCopiedTable& table : Copied)
            report << QStringLiteral("%1 %2 %3")
                          .arg(table.Name)
                          .arg(table.Rows)
                          .arg(table.SkippedIndexes.join(u','));
        EXPECT_EQ(report, (QStringList{QStringLiteral("Country 3 "), QStringLiteral("Job 0 "),
                                       QStringLiteral("Kinds 3 ByLength"),
                                       QStringLiteral("People 2499 ")}));
    }

    const QStringList Tables{QStringLiteral("Country"), QStringLiteral("Job"),
                             QStringLiteral("Kinds"), QStringLiteral("People")};
    TPeopleDatabase FSource{PeopleRows};
};

TEST_F(DatabaseCopy, SqliteToSqliteKeepsSchemaIndexesRowsAndKeys) {
    TEmptyDatabase target;
    QList<TCopyStep> steps;
    TCopyOptions options;
    options.BatchRows = 8; // 2499 rows: full batches and 3 rows one by one
    options.Progress = [&steps](const TCopyStep& Step) { steps << Step; };
    ExpectReport(CopyDatabase(FSource.Alias(), target.Alias(), options));
    ExpectCopied(target.Alias());

    QStringList expectedIndexes = IndexDefsOf(FSource.Alias(), QStringLiteral("Kinds"));
    expectedIndexes.removeAll(QStringLiteral("ByLength  ixExpression"));
    EXPECT_EQ(expectedIndexes.size(), 4); // the key, unique, descending, ignoring case
    EXPECT_EQ(IndexDefsOf(target.Alias(), QStringLiteral("Kinds")), expectedIndexes);
    for (const char* table : {"Country", "Job", "People"})
        EXPECT_EQ(IndexDefsOf(target.Alias(), QLatin1String(table)),
                  IndexDefsOf(FSource.Alias(), QLatin1String(table)));

    // The counter follows the copied keys even once the largest is deleted.
    EXPECT_EQ(KeyOfNewRecord(target.Alias(), QStringLiteral("People")), PeopleRows + 1);

    QStringList reported;
    for (const TCopyStep& step : steps)
        if (step.Table == QLatin1String("People") || step.Kind == TCopyStep::IndexSkipped)
            reported << QStringLiteral("%1 %2 %3/%4 %5")
                            .arg(step.Table)
                            .arg(int(step.Kind))
                            .arg(step.Rows)
                            .arg(step.TotalRows)
                            .arg(step.Index);
    EXPECT_EQ(reported, (QStringList{
                            QStringLiteral("Kinds 3 0/3 ByLength"),
                            QStringLiteral("People 0 0/2499 "),
                            QStringLiteral("People 1 1000/2499 "),
                            QStringLiteral("People 1 2000/2499 "),
                            QStringLiteral("People 2 2499/2499 "),
                        }));
}

TEST_F(DatabaseCopy, ExistingTableFailsBeforeWritingUnlessReplaced) {
    TEmptyDatabase target;
    {
        TTable job;
        job.SetDatabaseName(target.Alias());
        job.SetTableName(QStringLiteral("job"));
        job.FieldDefs()->Add(QStringLiteral("Id"), ftAutoInc);
        job.FieldDefs()->Add(QStringLiteral("Other"), ftString, 5);
        job.CreateTable();
        TOpenDatabase database(target.Alias());
        database.Connection()->Execute(QStringLiteral("INSERT INTO job (Other) VALUES ('kept')"));
    }
    const QList<QVariantList> before = Rows(target.Alias(), QStringLiteral("job"));
    try {
        CopyDatabase(FSource.Alias(), target.Alias());
        FAIL() << "copied over an existing table";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("already has the table(s) job")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(TableNames(target.Alias()), QStringList{QStringLiteral("job")});
    EXPECT_EQ(Rows(target.Alias(), QStringLiteral("job")), before);

    TCopyOptions replace;
    replace.Replace = true;
    ExpectReport(CopyDatabase(FSource.Alias(), target.Alias(), replace));
    ExpectCopied(target.Alias());
}

TEST_F(DatabaseCopy, FailurePartWayLeavesTargetUnchanged) {
    TEmptyDatabase target;
    TCopyOptions options;
    options.Progress = [](const TCopyStep& Step) {
        if (Step.Table == QLatin1String("People"))
            throw EDatabaseError(QStringLiteral("stopped"));
    };
    EXPECT_THROW(CopyDatabase(FSource.Alias(), target.Alias(), options), EDatabaseError);
    EXPECT_EQ(TableNames(target.Alias()), QStringList()); // Country, Job and Kinds went too

    TOpenDatabase source(FSource.Alias());
    EXPECT_THROW(CopyDatabase(source.Database(), source.Database()), EDatabaseError);
    // A temporary database would go with the first table of the copy that closes.
    TDatabase* temporary = Session()->OpenDatabase(target.Alias());
    EXPECT_THROW(CopyDatabase(source.Database(), temporary), EDatabaseError);
    Session()->CloseDatabase(temporary);
}

TEST_F(DatabaseCopy, SqliteToPostgresqlAndBack) {
    SKIP_OR_FAIL_WITHOUT_POSTGRES();
    TEmptyDatabase server(PostgresEngine);
    ExpectReport(CopyDatabase(FSource.Alias(), server.Alias()));
    ExpectCopied(server.Alias());
    QStringList indexes = IndexDefsOf(FSource.Alias(), QStringLiteral("Kinds"));
    indexes.removeAll(QStringLiteral("ByLength  ixExpression"));
    EXPECT_EQ(IndexDefsOf(server.Alias(), QStringLiteral("Kinds")), indexes);

    // Back through the command, the server named by a URL.
    TEmptyDatabase back;
    QUrlQuery query;
    for (const QString& param : {QStringLiteral("HOST"), QStringLiteral("PORT")})
        query.addQueryItem(param.toLower(), server.Params().value(param));
    query.addQueryItem(QStringLiteral("schema"), server.Params().value(QStringLiteral("SCHEMA")));
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(server.Params().value(QStringLiteral("USER")));
    url.setPath(QLatin1Char('/') + server.Params().value(QStringLiteral("DATABASE")));
    url.setQuery(query);
    QString printed;
    QTextStream out(&printed);
    EXPECT_EQ(RunCopyCommand({url.toString(), back.Path()}, out, out), 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("People: 2499 rows copied")))
        << printed.toStdString();
    ExpectCopied(back.Alias());
    EXPECT_EQ(IndexDefsOf(back.Alias(), QStringLiteral("Kinds")), indexes);

    // Both counters continue after the largest copied key.
    EXPECT_EQ(KeyOfNewRecord(server.Alias(), QStringLiteral("People")), PeopleRows + 1);
    EXPECT_EQ(KeyOfNewRecord(back.Alias(), QStringLiteral("People")), PeopleRows + 1);
}

TEST_F(DatabaseCopy, SqliteValuesOfAnotherStorageClassTakeTheColumnsType) {
    SKIP_OR_FAIL_WITHOUT_POSTGRES();
    TOpenDatabase source(FSource.Alias());
    source.Connection()->Execute(
        QStringLiteral("UPDATE \"Kinds\" SET \"Notes\" = X'6869', \"Data\" = 'text', \"Flag\" = 2 "
                       "WHERE \"Code\" = 'nulls'"));
    TEmptyDatabase server(PostgresEngine);
    CopyDatabase(FSource.Alias(), server.Alias());
    TOpenDatabase target(server.Alias());
    const std::unique_ptr<TDbStatement> row = target.Connection()->Prepare(
        QStringLiteral("SELECT \"Notes\", \"Data\", \"Flag\" FROM \"Kinds\" "
                       "WHERE \"Code\" = 'nulls'"));
    ASSERT_TRUE(row->Step());
    EXPECT_EQ(row->Column(0), Variant(QStringLiteral("hi")));
    EXPECT_EQ(row->Column(1), Variant(QByteArray("text")));
    EXPECT_EQ(row->Column(2), Variant(qint64(1))); // a boolean
}

// ---- Command line ----------------------------------------------------------------------

TEST(CopyCommandArguments, DirectoriesAndUrls) {
    const TDatabaseLocation server = ParseDatabaseLocation(
        QStringLiteral("postgresql://alice@db.example:5433/sales?schema=north"));
    EXPECT_EQ(server.Driver, QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(server.Params,
              (QMap<QString, QString>{{QStringLiteral("USER"), QStringLiteral("alice")},
                                      {QStringLiteral("HOST"), QStringLiteral("db.example")},
                                      {QStringLiteral("PORT"), QStringLiteral("5433")},
                                      {QStringLiteral("DATABASE"), QStringLiteral("sales")},
                                      {QStringLiteral("SCHEMA"), QStringLiteral("north")}}));
    EXPECT_EQ(
        ParseDatabaseLocation(QStringLiteral("POSTGRES:///my%20db?host=%2Frun%2Fpg&port=6000"))
            .Params,
        (QMap<QString, QString>{{QStringLiteral("DATABASE"), QStringLiteral("my db")},
                                {QStringLiteral("HOST"), QStringLiteral("/run/pg")},
                                {QStringLiteral("PORT"), QStringLiteral("6000")}}));
    EXPECT_EQ(ParseDatabaseLocation(QStringLiteral("postgresql://[::1]/db")).Params.value("HOST"),
              QStringLiteral("::1"));

    QTemporaryDir dir;
    const TDatabaseLocation local = ParseDatabaseLocation(dir.path() + QStringLiteral("/sub/../"));
    EXPECT_EQ(local.Driver, QStringLiteral("STANDARD"));
    EXPECT_EQ(local.Params,
              (QMap<QString, QString>{{QStringLiteral("PATH"), QDir(dir.path()).canonicalPath()}}));

    for (const char* wrong :
         {"", "postgresql://alice:secret@host/db", "postgresql://alice:@host/db",
          "postgresql://host", "postgresql://host/", "postgresql://host/a/b", "mysql://host/db",
          "postgresql://host/db?sslmode=require", "postgresql://host/db?host=other",
          "postgresql://host:port/db"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(ParseDatabaseLocation(QString::fromLatin1(wrong)), EUsageError);
    }
}

TEST(CopyCommandArguments, OptionsAndDatabases) {
    const TCopyCommand plain = ParseCopyArguments({QStringLiteral("from"), QStringLiteral("to")});
    EXPECT_FALSE(plain.Replace);
    EXPECT_EQ(plain.Source, ParseDatabaseLocation(QStringLiteral("from")));
    EXPECT_EQ(plain.Target, ParseDatabaseLocation(QStringLiteral("to")));
    const TCopyCommand replace = ParseCopyArguments(
        {QStringLiteral("from"), QStringLiteral("--replace"), QStringLiteral("postgresql:///db")});
    EXPECT_TRUE(replace.Replace);
    EXPECT_EQ(replace.Target.Driver, QStringLiteral("POSTGRESQL"));

    const QList<QStringList> wrong{
        {},
        {QStringLiteral("from")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
        {QStringLiteral("--force"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("dir"), QStringLiteral("./dir/")},
        {QStringLiteral("postgresql://ann@h/db"), QStringLiteral("postgresql://bob@h/db")},
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_THROW(ParseCopyArguments(arguments), EUsageError);
    }
}

TEST(CopyCommand, ExitCodesAndMessages) {
    TPeopleDatabase source(3);
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("made/by/the/command"));
    const auto run = [](const QStringList& Arguments, QString& Out, QString& Err) {
        Out.clear();
        Err.clear();
        QTextStream out(&Out);
        QTextStream err(&Err);
        return RunCopyCommand(Arguments, out, err);
    };
    QString out;
    QString err;
    EXPECT_EQ(run({source.Path()}, out, err), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("usage: kro-copydb"))) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());

    EXPECT_EQ(run({source.Path(), target}, out, err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("People: 3 rows copied"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("Copied 3 tables, 6 rows\n"))) << out.toStdString();

    EXPECT_EQ(run({source.Path(), target}, out, err), 1);
    EXPECT_TRUE(
        err.startsWith(QStringLiteral("kro-copydb: error: Cannot copy: the target "
                                      "database already has the table(s) Country, Job, People")))
        << err.toStdString();
    EXPECT_EQ(run({QStringLiteral("--replace"), source.Path(), target}, out, err), 0)
        << err.toStdString();

    EXPECT_EQ(run({work.filePath(QStringLiteral("made")), target}, out, err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("No database in"))) << err.toStdString();
}

} // namespace
