#include "store/campaigns.h"
#include "store/customers.h"
#include "store/invoices.h"
#include "tests/common/testdb.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace testdb;

namespace {

// The first page of an Access file: a version word, then the engine's name.
QByteArray jetHeader(const char *engine) {
    return QByteArray("\x00\x01\x00\x00", 4) + engine + QByteArray(2000, '\0');
}

// Its second address line left empty.
InvoiceHeaderRecord header(qint64 number, const QString &name = u"Gülşen Çelik"_qs) {
    return {"12", name,         "İnönü Mah. No: 4", {},           "Kadıköy V.D. 1234",
            1,    "05.12.2026", "A-1001",           "04.12.2026", number};
}

// A line without discount, as the invoice window gives it: the discount is a null text.
InvoiceLineRecord line(const QString &description, double quantity = 1) {
    return {quantity, description, QString(), "12.50", QString::number(quantity * 12.5)};
}

QStringList descriptions(const QList<StoredRow> &rows) {
    QStringList s;
    for (const StoredRow &r : rows)
        s << r.aciklama.value_or(u"<NULL>"_qs);
    return s;
}

QList<InvoiceLineRecord> lines(const QStringList &descriptions) {
    QList<InvoiceLineRecord> list;
    for (const QString &d : descriptions)
        list << line(d);
    return list;
}

const int replacementsPerProgram = 40;

// One of two programs on the same books, as the invoice window works: loads invoice 7, adds a
// line of its own and saves, again and again. Prints one line a save: "+ line", "- line"
// when refused as changed meanwhile, "! message" on any other failure.
int replaceAgainAndAgain(const QString &path, const QString &letter) {
    for (int i = 1; i <= replacementsPerProgram; ++i) {
        const QString added = u"%1%2"_qs.arg(letter).arg(i);
        QString outcome;
        try {
            StoredInvoice loaded;
            {
                Database db(path);
                loaded = storedInvoice(db, 7);
            }
            Database db(path, Database::Access::Write);
            outcome = replaceInvoice(db, header(7), lines(descriptions(loaded.rows) << added),
                                     loaded.info)
                          ? u"+ "_qs + added
                          : u"- "_qs + added;
        } catch (const DatabaseError &e) {
            outcome = u"! "_qs + e.message().replace(u'\n', u' ');
        }
        std::printf("%s\n", qPrintable(outcome));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever failed, every connection has been closed and removed, or, a server's, kept
    // for reuse (and then closed here).
    void cleanup() {
        closeIdleServerConnections();
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList{});
    }
    void init();
    void opening();
    void schema();
    void transactions();
    void invoices();
    void savedInBetween();
    void readTogether();
    void twoProgramsReplacing();
    void serverAddresses_data();
    void serverAddresses();
    void campaignTables();
    void campaignSelection();

private:
    QTemporaryDir m_dir;
    QString m_path; // a new database for each test
};

void TestStore::init() {
    m_path = m_dir.filePath(u"%1.MDB"_qs.arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
    m_path = newDatabase(m_path);
}

// Opening refuses, naming the file, what is no database of the program's, and a database it
// cannot write for writing; looking is all it does: nothing is created and nothing changed.
void TestStore::opening() {
    const auto refusals = [](const QString &path) {
        return QStringList{thrownText([&] { Database db(path); }),
                           thrownText([&] { Database db(path, Database::Access::Write); })};
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(u"fatura.MDB"_qs);
    QCOMPARE(refusals(path), QStringList(2, u"Veritabanı bulunamadı: "_qs + path));
    QVERIFY(!QFileInfo::exists(path));
    const QString oldFormat =
        u"Bu veritabanı eski biçimde (Access/Jet): %1\nÖnce aktarılması gerekir"_qs;
    const std::pair<QByteArray, QString> files[] = {
        {QByteArray(), u"Bu dosya bir veritabanı değil: %1"_qs},
        {jetHeader("Standard Jet DB"), oldFormat},
        {jetHeader("Standard ACE DB"), oldFormat},
        {QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f'),
         u"Bu dosya bir veritabanı değil ya da bozuk: %1\n"_qs}};
    for (const auto &[contents, message] : files) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size());
        f.close();
        for (const QString &text : refusals(path))
            QVERIFY2(text.startsWith(message.arg(path)), qPrintable(text));
        // An existing path is never made a new database, not even an empty file.
        QCOMPARE(thrownText([&] { createDatabase(path); }),
                 u"Bu adda bir dosya zaten var: "_qs + path);
        QCOMPARE(fileBytes(path), contents);
    }

    // Refused for writing whoever runs the program (root too), still open for reading. The
    // journal goes beside the file, so a folder that cannot be written is refused too.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    QVERIFY(QFile::remove(path));
    createDatabase(path);
    const QByteArray made = fileBytes(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    QCOMPARE(refusals(path),
             (QStringList{{}, u"Veritabanına yazılamıyor (salt okunur): "_qs + path}));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(
        refusals(path),
        (QStringList{{}, u"Veritabanının bulunduğu klasöre yazılamıyor: "_qs + folder.path()}));
    QCOMPARE(fileBytes(path), made);
}

// Reading a row names a missing column instead of leaving a value silently empty; a list
// needs only its own columns.
void TestStore::schema() {
    sql(m_path, {u"ALTER TABLE faturalar DROP COLUMN tutar"_qs,
                 u"ALTER TABLE MUSTERI DROP COLUMN adresi2"_qs});
    Database db(m_path, Database::Access::Write);
    QCOMPARE(invoiceNumbers(db), QList<qint64>());
    QCOMPARE(customerLists(db).numbers, QStringList());
    QCOMPARE(thrownText([&] { invoiceRows(db, 1); }),
             u"Veritabanının faturalar tablosunda TUTAR sütunu yok: "_qs + m_path);
    QCOMPARE(thrownText([&] { customerByNumber(db, 1); }),
             u"Veritabanının MUSTERI tablosunda adresi2 sütunu yok: "_qs + m_path);
}

// A failure, inside an inner transaction or after it, rolls back what the inner one did too;
// nested calls commit once, with the outer one. (That an invoice replaced is old or new, never
// neither, is checked with kills in test_faults.)
void TestStore::transactions() {
    Database db(m_path, Database::Access::Write);
    const auto add = [&](int number) { addCustomer(db, Customer{number, u"Ömer"_qs, {}, {}, {}}); };
    struct Stop {};
    // Twice, so that the second must again be a transaction, not loose statements.
    for (const bool inner : {false, true}) {
        QVERIFY_THROWS_EXCEPTION(Stop, db.transaction([&] {
            add(1);
            db.transaction([&] {
                add(2);
                if (inner)
                    throw Stop{};
            });
            throw Stop{};
        }));
    }
    db.transaction([&] {
        add(7);
        db.transaction([&] { add(8); });
    });
    QCOMPARE(queryRows(m_path, "SELECT sirano FROM MUSTERI"), (QList<QVariantList>{{7}, {8}}));
}

void TestStore::invoices() {
    // A table as another program made it: columns spelled in capitals, an index by number
    // and description (SQLite would read rows in its order if the query did not ask for the
    // order they were added in), and a second invoice under a stored number joined to it,
    // so that the rows of invoice 5 lie between those of 6.
    sql(m_path,
        {u"DROP TABLE faturalar"_qs,
         u"CREATE TABLE faturalar (MUSTERINO TEXT, ADI_SOYADI TEXT, ADRESI TEXT, ADRESI2 "
         "TEXT, VERGIDAIRE_NO TEXT, KDVDAHIL INTEGER, FATURA_TARIHI TEXT, IRSALIYE_NO TEXT, "
         "IRSALIYE_TARIHI TEXT, FATURANO INTEGER, MIKTAR REAL, ACIKLAMA TEXT, ISKONTO TEXT, "
         "BR_FIYAT TEXT, TUTAR TEXT)"_qs,
         u"CREATE INDEX baska ON faturalar(FATURANO, ACIKLAMA)"_qs,
         u"INSERT INTO faturalar (FATURANO, ACIKLAMA) VALUES (5, 'Zeytin'), (6, 'Elma'), "
         "(5, 'Armut'), (6, 'Kiraz'), (5, 'Muz')"_qs});
    Database db(m_path, Database::Access::Write);
    QCOMPARE(descriptions(invoiceRows(db, 5)), (QStringList{"Zeytin", "Armut", "Muz"}));

    // Invoices written after one another, then one replaced: its new rows come back in the
    // order of the new lines; a new invoice under a stored number is refused.
    for (const qint64 number : {10, 7, 100, 8})
        QVERIFY(insertInvoice(db, header(number), {line("c"), line("a"), line("b")}));
    QVERIFY(!insertInvoice(db, header(8), {line("x")}));
    InvoiceInfo seven = invoiceInfo(db, 7);
    QVERIFY(
        replaceInvoice(db, header(7), {line("ş"), line("b", 2.5), line("ç"), line("a")}, seven));
    QVERIFY(insertInvoice(db, header(9), {line("y")}));
    // Numbers, not texts, each once; replaced by no lines, an invoice is gone.
    InvoiceInfo eight = invoiceInfo(db, 8);
    QVERIFY(replaceInvoice(db, header(8), {}, eight));
    QCOMPARE(invoiceNumbers(db), (QList<qint64>{5, 6, 7, 9, 10, 100}));
    const QList<StoredRow> r = invoiceRows(db, 7);
    QCOMPARE(descriptions(r), (QStringList{"ş", "b", "ç", "a"}));
    QCOMPARE((QVariantList{r.at(1).faturano.value_or(0), r.at(1).miktar.value_or(0),
                           r.at(1).tutar.value_or("")}),
             (QVariantList{7, 2.5, "31.25"}));
    // Every row carries the whole header; a discount or a box left empty is the empty text,
    // never NULL.
    QCOMPARE(queryRows(m_path, u"SELECT DISTINCT musterino, adi_soyadi, adresi, adresi2 || "
                               "iskonto, vergidaire_no, kdvdahil, fatura_tarihi, irsaliye_no, "
                               "irsaliye_tarihi FROM faturalar WHERE faturano = 7"_qs),
             (QList<QVariantList>{{"12", "Gülşen Çelik", "İnönü Mah. No: 4", "",
                                   "Kadıköy V.D. 1234", 1, "05.12.2026", "A-1001", "04.12.2026"}}));
}

// Two PCs load invoice 7 and both save it with a line added: the second save is refused and
// writes nothing, so the first one's line stays; loaded again, it goes through. Every save
// counts, a new invoice's too, and a number whose invoice was emptied keeps its count. The
// count is kept beside the description's tables, which keep their columns; an invoice an
// older program wrote has none and loads and saves as before.
void TestStore::savedInBetween() {
    sql(m_path, {u"INSERT INTO faturalar (faturano, miktar, aciklama, br_fiyat) VALUES "
                 "(7, 1, 'Eski', '1')"_qs});
    const auto columns = [&] {
        Database db(m_path);
        QStringList names;
        for (const QString &table : {u"faturalar"_qs, u"MUSTERI"_qs}) {
            const QSqlRecord r = db.db().record(table);
            for (int i = 0; i < r.count(); ++i)
                names << table + u'.' + r.fieldName(i) + u':' +
                             QString::number(r.field(i).metaType().id());
        }
        return names;
    };
    const QStringList before = columns();
    Database a(m_path, Database::Access::Write);
    Database b(m_path, Database::Access::Write);
    StoredInvoice first = storedInvoice(a, 7);
    StoredInvoice second = storedInvoice(b, 7);
    QCOMPARE(descriptions(first.rows), QStringList{u"Eski"_qs});
    QCOMPARE(first.info.changeCount, 0);
    QVERIFY(replaceInvoice(a, header(7), lines({u"Eski"_qs, u"A"_qs}), first.info));
    QCOMPARE(first.info.changeCount, 1);
    QVERIFY(!replaceInvoice(b, header(7), lines({u"Eski"_qs, u"B"_qs}), second.info));
    QCOMPARE(second.info.changeCount, 0);
    QCOMPARE(descriptions(invoiceRows(b, 7)), (QStringList{u"Eski"_qs, u"A"_qs}));
    // Loaded again, the second goes through, and now the first is behind.
    second = storedInvoice(b, 7);
    QVERIFY(replaceInvoice(b, header(7), lines(descriptions(second.rows) << u"B"_qs), second.info));
    QVERIFY(!replaceInvoice(a, header(7), lines({u"A2"_qs}), first.info));
    QCOMPARE(descriptions(invoiceRows(a, 7)), (QStringList{u"Eski"_qs, u"A"_qs, u"B"_qs}));

    InvoiceInfo saved;
    QVERIFY(insertInvoice(a, header(8), lines({u"x"_qs}), saved));
    QCOMPARE(saved.changeCount, 1);
    InvoiceInfo held = invoiceInfo(b, 8);
    QVERIFY(replaceInvoice(a, header(8), {}, saved));
    QVERIFY(insertInvoice(a, header(8), lines({u"y"_qs}), saved));
    QVERIFY(!replaceInvoice(b, header(8), lines({u"z"_qs}), held));
    QCOMPARE(descriptions(invoiceRows(b, 8)), QStringList{u"y"_qs});
    QCOMPARE(
        queryRows(m_path, u"SELECT faturano, degisiklik FROM fatura_bilgi ORDER BY faturano"_qs),
        (QList<QVariantList>{{7, 2}, {8, 3}}));
    QCOMPARE(columns(), before);
}

// Several invoices read at once come back each as it comes back alone: the rows, the count,
// and the lines' own rates, units and exemptions; one whose rows another program wrote has no
// details, and a number without rows is left out.
void TestStore::readTogether() {
    Database db(m_path, Database::Access::Write);
    InvoiceInfo mixed;
    mixed.hasDetails = true;
    mixed.kdv_orani = u"20"_qs;
    mixed.tip = u"SATIŞ"_qs;
    mixed.lines = {{u"20"_qs, u"C62"_qs, {}, {}},
                   {u"1"_qs, u"KGM"_qs, {}, {}},
                   {u"0"_qs, u"C62"_qs, u"351"_qs, u"Kitap"_qs}};
    QVERIFY(insertInvoice(db, header(3), lines({u"a"_qs, u"b"_qs, u"c"_qs}), mixed));
    InvoiceInfo plain = mixed;
    plain.lines = {{u"20"_qs, u"C62"_qs, {}, {}}};
    QVERIFY(insertInvoice(db, header(4), lines({u"d"_qs}), plain));
    InvoiceInfo rewritten = mixed;
    QVERIFY(insertInvoice(db, header(5), lines({u"e"_qs, u"f"_qs, u"g"_qs}), rewritten));
    sql(m_path, {u"UPDATE faturalar SET aciklama = 'x' WHERE aciklama = 'f'"_qs});

    const QList<StoredInvoiceAt> together = storedInvoices(db, {3, 4, 5, 6});
    QCOMPARE(together.size(), 3);
    for (const StoredInvoiceAt &s : together) {
        const StoredInvoice alone = storedInvoice(db, s.number);
        QCOMPARE(descriptions(s.stored.rows), descriptions(alone.rows));
        QCOMPARE(s.stored.info.changeCount, 1);
        QCOMPARE(s.stored.info.hasDetails, s.number != 5);
        QCOMPARE(s.stored.info.hasDetails, alone.info.hasDetails);
        QCOMPARE(s.stored.info.lines, alone.info.lines);
        QCOMPARE(s.stored.info.kdv_orani, alone.info.kdv_orani);
    }
    QCOMPARE(together.at(0).stored.info.lines, mixed.lines);
    QCOMPARE(together.at(1).stored.info.lines, plain.lines);
}

// Two programs load, add a line to and save invoice 7, forty times each, at once: every save
// that was reported keeps its line, none is lost behind a success, and none is refused as
// "in use" while the other was only writing.
void TestStore::twoProgramsReplacing() {
    {
        Database db(m_path, Database::Access::Write);
        QVERIFY(insertInvoice(db, header(7), lines({u"İlk"_qs})));
    }
    QList<QProcess *> programs;
    for (const QString &letter : {u"A"_qs, u"B"_qs}) {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {u"--degistir"_qs, m_path, letter});
        programs << p;
    }
    QStringList saved{u"İlk"_qs};
    QStringList failures;
    int refused = 0;
    for (QProcess *p : programs) {
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitCode(), 0);
        for (const QString &out : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
            if (out.startsWith(u"+ "))
                saved << out.mid(2);
            else if (out.startsWith(u"- "))
                ++refused;
            else if (!out.isEmpty())
                failures << out;
        }
    }
    std::printf("%d saved, %d refused as changed meanwhile\n", int(saved.size() - 1), refused);
    QCOMPARE(failures, QStringList());
    QCOMPARE(saved.size() - 1 + refused, 2 * replacementsPerProgram);
    Database db(m_path);
    QStringList stored = descriptions(invoiceRows(db, 7));
    QCOMPARE(invoiceInfo(db, 7).changeCount, saved.size());
    stored.sort();
    saved.sort();
    QCOMPARE(stored, saved);
}

void TestStore::serverAddresses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");  // the message's first line less the address
    QTest::addColumn<QStringList>("read"); // user, host, port, database
    const QString password = u"Veritabanı adresinde parola olmamalı: "_qs;
    const QString form = u"Veritabanı adresi geçersiz: "_qs;
    // Each password holds "gizli", and no message may show any of it.
    QTest::newRow("parola") << "postgresql://muhasebe:gizli@sunucu:5432/fatura"
                            << "postgresql://muhasebe:***@sunucu:5432/fatura" << password
                            << QStringList();
    QTest::newRow("@ ile") << "postgresql://muhasebe:gi@zli@sunucu/fatura"
                           << "postgresql://muhasebe:***@sunucu/fatura" << password
                           << QStringList();
    QTest::newRow("/ ile") << "postgresql://muhasebe:gi/zli@sunucu/fatura"
                           << "postgresql://muhasebe:***@sunucu/fatura" << password
                           << QStringList();
    QTest::newRow("? ile") << "postgresql://muhasebe:gi?z=li@sunucu/fatura"
                           << "postgresql://muhasebe:***@sunucu/fatura" << password
                           << QStringList();
    QTest::newRow("%3A ile") << "postgres://muhasebe%3agizli@sunucu/fatura"
                             << "postgres://muhasebe:***@sunucu/fatura" << password
                             << QStringList();
    QTest::newRow("kullanıcısız") << "postgresql://:gizli@sunucu/fatura"
                                  << "postgresql://:***@sunucu/fatura" << password << QStringList();
    QTest::newRow("sorguda") << "postgresql://muhasebe@sunucu/fatura?password=gi&z@li&port=5433"
                             << "postgresql://muhasebe@sunucu/fatura?password=***&port=5433"
                             << password << QStringList();
    QTest::newRow("sorguda kodlu")
        << "postgresql://muhasebe@sunucu/fatura?pass%77ord=gizli"
        << "postgresql://muhasebe@sunucu/fatura?pass%77ord=***" << password << QStringList();
    QTest::newRow("başka biçim") << "postgre://muhasebe:gizli@sunucu/fatura"
                                 << "postgre://muhasebe:***@sunucu/fatura" << password
                                 << QStringList();
    QTest::newRow("yanlış port") << "postgresql://muhasebe@sunucu:70000/fatura"
                                 << "postgresql://muhasebe@sunucu:70000/fatura" << form
                                 << QStringList();
    QTest::newRow("bilinmeyen") << "postgresql://muhasebe@sunucu/fatura?sslmode=disable"
                                << "postgresql://muhasebe@sunucu/fatura?sslmode=disable" << form
                                << QStringList();
    // Addresses that work, read as libpq reads them.
    QTest::newRow("sunucu") << "postgresql://kullanici@sunucu/fatura"
                            << "postgresql://kullanici@sunucu/fatura" << QString()
                            << QStringList{"kullanici", "sunucu", "5432", "fatura"};
    QTest::newRow("soket") << " postgresql://k%C3%BC@%2Fvar%2Frun%2Fpostgresql:5433/defter "
                           << "postgresql://k%C3%BC@%2Fvar%2Frun%2Fpostgresql:5433/defter"
                           << QString()
                           << QStringList{"kü", "/var/run/postgresql", "5433", "defter"};
    QTest::newRow("soket sorguda")
        << "postgresql://k@/defter?host=/var/run/postgresql&port=6000"
        << "postgresql://k@/defter?host=/var/run/postgresql&port=6000" << QString()
        << QStringList{"k", "/var/run/postgresql", "6000", "defter"};
    QTest::newRow("IPv6") << "postgresql://k@[::1]:6543/defter"
                          << "postgresql://k@[::1]:6543/defter" << QString()
                          << QStringList{"k", "::1", "6543", "defter"};
}

// A server address is read once, as a URL: one holding a password is refused before any
// connection is tried, and every message shows the whole password as ***, whatever it holds.
void TestStore::serverAddresses() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    QFETCH(QStringList, read);
    QCOMPARE(shownAddress(typed), shown);
    const QString problem = serverAddressProblem(typed);
    QCOMPARE(problem.section(u'\n', 0, 0), refusal.isEmpty() ? QString() : refusal + shown);
    if (refusal.isEmpty()) {
        const ServerAddress a = serverAddress(typed);
        QCOMPARE((QStringList{a.user, a.host, QString::number(a.port), a.database}), read);
        return;
    }
    if (isServerAddress(typed)) {
        QCOMPARE(thrownText([&] { Database db(typed); }), problem);
        QCOMPARE(thrownText([&] { serverAddress(typed); }), problem);
    }
    for (const char *part : {"gi", "zli", "z=li", "z@li"})
        QVERIFY2(!problem.contains(QLatin1String(part)), qPrintable(problem));
}

// Which tables are campaigns: tables only, named with the eight capitals, in the order they
// were made.
void TestStore::campaignTables() {
    if (!server().isEmpty())
        QSKIP("SQLite table kinds");
    sql(m_path,
        {"CREATE TABLE KAMPANYA_KIS (a)", "CREATE TABLE kampanya2 (a)",
         "CREATE TABLE FATCARIKAMPANYA1 (a)", "CREATE TABLE KAMPANYA1 (a)",
         "CREATE INDEX KAMPANYA1_A ON KAMPANYA1(a)",
         "CREATE VIEW KAMPANYA_GORUNUM AS SELECT * FROM KAMPANYA1", "CREATE TABLE KAMPANYA (a)",
         "CREATE TABLE FATCARIKAMPANYAB (SIRANO, DAGITIM_BOLGESI, FATURA_TARIHI, BOLGE, "
         "ADI_SOYADI, ADRESI, ISKONTO)"});
    Database db(m_path);
    QCOMPARE(campaigns(db), (QStringList{"KAMPANYA_KIS", "KAMPANYA1", "KAMPANYA"}));
    // A campaign's missing table is named, not read as an empty list.
    QCOMPARE(thrownText([&] { countCampaignInvoices(db, "KAMPANYAB", {}); }),
             u"Veritabanında FATSTOKKAMPANYAB tablosu yok: %1"_qs.arg(m_path));
}

// Which invoices a batch run reads, and how SQLite reads them. The campaign is as an import
// may leave it: numbers kept as text, a region column that ignores case as far as SQLite is
// concerned, a name with quotes like any other. What a run prints is checked in test_invoice.
void TestStore::campaignSelection() {
    if (!server().isEmpty())
        QSKIP("SQLite query plans and column types");
    const QString name = u"KAMPANYA \"Kış\" 'Özel'; DROP TABLE MUSTERI; --"_qs;
    const QString table = QString(name).replace(u'"', u"\"\""_qs);
    sql(m_path,
        {u"CREATE TABLE \"FATCARI%1\" (SIRANO, DAGITIM_BOLGESI TEXT COLLATE NOCASE, "
         "FATURA_TARIHI, BOLGE, ADI_SOYADI, ADRESI, ISKONTO)"_qs.arg(table),
         u"CREATE TABLE \"FATSTOK%1\" (FATURANO INTEGER, ACIKLAMA, MIKTAR, BR_FIYAT)"_qs.arg(table),
         u"INSERT INTO \"FATCARI%1\" (SIRANO, DAGITIM_BOLGESI, ADI_SOYADI) VALUES ('3', "
         "'İSTANBUL', 'Üç'), ('0', 'İSTANBUL', 'Sıfır'), ('1', 'ANKARA', 'Bir'), ('2', "
         "'İSTANBUL', 'İki'), ('0', 'ANKARA', 'Sıfır Ankara'), ('10', 'İSTANBUL', 'On'), (NULL, "
         "'İSTANBUL', 'Yok'), ('4', '', 'Boş'), ('5', NULL, 'Bölgesiz')"_qs.arg(table),
         u"INSERT INTO \"FATSTOK%1\" (FATURANO, ACIKLAMA) VALUES (2, 'a'), (99, 'yetim'), "
         "(3, 'e'), (0, 'c'), (1, 'd'), (3, 'b'), (NULL, 'boş')"_qs.arg(table)});
    const QByteArray before = fileBytes(m_path);
    // Typed start, end and region; each invoice read as "name:line,line".
    const std::pair<QStringList, QStringList> selections[] = {
        // Lines in table order, those of no invoice nowhere; two headers with one number
        // share its lines; a header without a number has no name.
        {{"", "", ""},
         {"Üç:e,b", "Sıfır:c", "Bir:d", "İki:a", "Sıfır Ankara:c",
          "On:", "Yok:", "Boş:", "Bölgesiz:"}},
        // 10 is no number between 1 and 3, however it is stored.
        {{"1", "3", "İSTANBUL"}, {"Üç:e,b", "İki:a"}},
        // Empty numbers count as 0, a missing one as none.
        {{"", "", "İSTANBUL"}, {"Sıfır:c"}},
        {{"3", "1", "İSTANBUL"}, {}},
        {{"0", "9", "istanbul"}, {}},
        // An empty region matches only an empty one, never a missing one.
        {{"0", "9", ""}, {"Boş:"}},
        {{"1.5 TL", "2x", "İSTANBUL"}, {"İki:a"}}};
    Database db(m_path);
    for (const auto &[typed, want] : selections) {
        // A list with nothing picked gives a null region: the same as an empty one.
        const CampaignSelection picked{typed[0], typed[1],
                                       typed[2].isEmpty() ? QString() : typed[2]};
        QStringList invoices;
        const int read = readCampaignInvoices(db, name, picked, [&](const CampaignInvoice &f) {
            QStringList lines;
            for (const CampaignInvoice::Line &l : f.lines)
                lines << l.aciklama.toString();
            invoices << f.adi_soyadi.toString() + u':' + lines.join(u',');
            return true;
        });
        QCOMPARE(invoices, want);
        QCOMPARE(read, want.size());
        QCOMPARE(countCampaignInvoices(db, name, picked), want.size());
        // One pass over the headers; the lines are found through an index, not by going
        // through the whole line table for every header; nothing holds the whole run.
        const QStringList plan = campaignQueryPlan(db, name, picked);
        const QString text = plan.join(u" | "_qs);
        QVERIFY2(plan.size() == 2 && plan.at(0).startsWith(u"SCAN h") &&
                     plan.at(1).startsWith(u"SEARCH k USING") && plan.at(1).contains(u"INDEX") &&
                     !text.contains(u"TEMP B-TREE"),
                 qPrintable(text));
    }
    QCOMPARE(fileBytes(m_path), before);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--degistir")
        return replaceAgainAndAgain(args.at(2), args.at(3));
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_store.moc"
