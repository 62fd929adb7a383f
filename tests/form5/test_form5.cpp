// Mouse events go through the window system, so a release belongs to the pressed widget.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/windows.h"
#include "gui/Form5.h"
#include "gui/previewwindow.h"
#include "invoice/invoiceprint.h"
#include "invoice/saving.h"
#include "store/invoices.h"
#include "tests/common/printfixture.h"
#include "tests/common/windowfixture.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

PreviewWindow *openPreview(Form5 &w) {
    shown(w);
    clickCaption(&w, "onizleme_dugmesi");
    auto *p = w.findChild<PreviewWindow *>();
    return p && shown(*p) ? p : nullptr;
}

bool greenish(QRgb c) {
    return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60;
}

// The rectangle holding every pixel darker than mid grey or green: a form picture printed
// would take the whole page.
QRect ink(const QImage &image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128 || greenish(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

class TestForm5 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_fx.reset(); }
    void saveHideCloseAndReload();
    void fontChoiceFillsItsRow();
    void pressAndRelease();
    void serverPasswordRefused();
    void typedValuesRefused();
    void preview();

private:
    std::unique_ptr<WindowFixture> m_fx;
    int m_choices = 0;
    std::optional<QString> m_nextFile;
    std::optional<QFont> m_nextFont;
};

// Each case works in a folder of its own, made the current directory; choosers answer at
// once, and count.
void TestForm5::init() {
    m_fx = std::make_unique<WindowFixture>();
    QDir::setCurrent(m_fx->dir.path());
    Choosers::setTestHooks({.file = [this](QWidget *) { return ++m_choices, m_nextFile; },
                            .font = [this](QWidget *) { return ++m_choices, m_nextFont; },
                            .path = {}});
    m_choices = 0;
    m_nextFile.reset();
    m_nextFont.reset();
}

// Without a file every box is empty. "Kaydet" writes 23 lines and hides the window, which
// reopens unchanged without reading the file. Closed by its frame it drops its edits and the
// next opening reads the file: every box as saved, less trailing blanks. (A value the file
// cannot hold is refused by name in test_settings, and the window's refusal leaves the file
// alone in test_badinput.)
void TestForm5::saveHideCloseAndReload() {
    QVERIFY(QFile::remove(settingsFileName()));
    Windows windows(m_fx->workspace);
    QPointer<Form5> w = windows.openSettings();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // (A box missing from a row would crash the loading; the rows are named one by one in
    // fontChoiceFillsItsRow.)
    const QList<QLineEdit *> boxes = w->findChildren<QLineEdit *>();
    QHash<QString, QString> typed;
    // A number of its own in every box, so a value on the wrong line shows. (Turkish letters
    // in every box are test_badinput's.)
    int n = 10;
    for (QLineEdit *b : boxes) {
        QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        b->setText(u"%1   "_qs.arg(n++));
        typed[b->objectName()] = b->text();
    }
    clickCaption(w, "kaydet_dugmesi");
    QVERIFY(m_fx->messages.size() == 1 && m_fx->messages[0].text == u"Ayarlar Kaydedildi." && w &&
            w->isHidden());

    ayarlar changed = ayarlari_oku(23);
    changed.kdv_yuzde = u"8"_qs;
    ayarlari_yaz(changed);
    QCOMPARE(windows.openSettings(), w.data());
    QVERIFY(w->isVisible() && text(w, "kdv_yuzde") == typed[u"kdv_yuzde"_qs]);
    field(w, "kdv_yuzde")->setText(u"1"_qs);
    QVERIFY(w->close());
    QTRY_VERIFY(!windows.settings());
    QCOMPARE(ayarlari_oku(23), changed);

    typed[u"kdv_yuzde"_qs] = u"8"_qs;
    w = windows.openSettings();
    for (QLineEdit *b : w->findChildren<QLineEdit *>()) {
        QCOMPARE(b->text(), typed.value(b->objectName()).remove(QRegularExpression(u" +$"_qs)));
        QCOMPARE(b->cursorPosition(), 0); // a long value shows from its beginning
    }
}

// Each row has its caption and "Yazıtipi" button on the line of its boxes, the rows in the
// order the window has always had; the button fills that row's font boxes with the chosen
// face and size. A cancelled choice changes nothing.
void TestForm5::fontChoiceFillsItsRow() {
    Shown<Form5> w(m_fx->workspace);
    const ayarlar before = w.settingsInBoxes();
    clickCaption(&w, "yer_kdv_tutari_yazitipi_dugmesi");
    clickCaption(&w, "gozat_dugmesi");
    QVERIFY(m_choices == 2 && w.settingsInBoxes() == before);
    const std::pair<const char *, int> rows[] = {
        // caption, file line; in window order
        {"Adı Soyadı:", 3},      {"Adresi:", 4},           {"Vergi Dairesi:", 5},
        {"Dağıtım Bölgesi:", 6}, {"Fatura No:", 23},       {"Fatura Tarihi:", 7},
        {"İrsaliye No:", 21},    {"İrsaliye Tarihi:", 22}, {"Fatura Hareketleri:", 8},
        {"İskonto:", 9},         {"Kdv Oranı:", 10},       {"Ara Toplam:", 11},
        {"KDV Tutarı:", 12},     {"Genel Toplam:", 13},    {"Yazı İle:", 14}};
    int above = -1;
    for (const auto &[caption, line] : rows) {
        const QByteArray name = settingsLines()[line - 1].name;
        const auto part = [&](const char *suffix) { return name + suffix; };
        const QRect row = field(&w, part("_sol_bosluk"))->geometry();
        const auto level = [&](const char *suffix) {
            return std::abs(field<QWidget>(&w, part(suffix))->y() - row.y()) < row.height();
        };
        QCOMPARE(field<QLabel>(&w, part("_baslik"))->text(), QString::fromUtf8(caption));
        QVERIFY2(row.y() > above && level("_baslik") && level("_yazitipi_dugmesi"), caption);
        above = row.y();
        m_nextFont = QFont(u"Courier New"_qs);
        m_nextFont->setPointSizeF(line + 0.5);
        clickCaption(&w, part("_yazitipi_dugmesi"));
        QCOMPARE(texts(&w, {part("_yazitipi_adi"), part("_boyutu")}).join(u'|'),
                 u"Courier New|%1,5"_qs.arg(line));
    }
}

// Pressed, dragged across the window and released over another button's caption or outside
// the window. A press in the button's press area shows the pressed picture, belongs to the
// button wherever the pointer goes and acts on release; a press beside it does nothing at
// all. The focus stays. (A click on "Kaydet" is in saveHideCloseAndReload.)
void TestForm5::pressAndRelease() {
    const QByteArray font = "yer_genel_toplam_yazitipi_dugmesi", save = "kaydet_dugmesi";
    const std::tuple<QByteArray, bool, bool, QPoint> cases[] = {
        // button, pressed on its caption, acts, released where in the window (none: on
        // another button's caption)
        {"gozat_dugmesi", false, true, {}},
        {font, true, true, {}},
        {font, false, false, {}},
        {font, true, true, {-80, -60}},
        {save, false, false, {}}};
    m_nextFile = u"başka.db"_qs;
    m_nextFont = QFont(u"Courier New"_qs, 12);
    for (const auto &[name, onCaption, acts, outside] : cases) {
        m_choices = 0;
        m_fx->messages.clear();
        Shown<Form5> w(m_fx->workspace);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *focused = field(&w, "kdv_yuzde");
        focused->setFocus();
        auto *b = field<ImageButton>(&w, name);
        const QImage raised = b->grab().toImage();
        const QPoint at = onCaption ? b->captionRect().center() : QPoint(2, b->height() - 3);
        QTest::mousePress(b, Qt::LeftButton, {}, at);
        QVERIFY2((b->grab().toImage() != raised) == acts, name.constData());
        auto *other = field<ImageButton>(&w, "yer_adi_soyadi_yazitipi_dugmesi");
        const QPoint releaseAt =
            outside.isNull() ? other->mapTo(&w, other->captionRect().center()) : outside;
        QTest::mouseMove(&w, QPoint(20, 20));
        QTest::mouseMove(&w, releaseAt);
        QVERIFY2(b->isDown() == acts && m_choices + m_fx->messages.size() == 0, name.constData());
        QVERIFY(focused->hasFocus());
        QTest::mouseRelease(&w, Qt::LeftButton, {}, releaseAt);
        QCOMPARE(b->grab().toImage(), raised);
        QCOMPARE(m_choices + int(m_fx->messages.size()), acts ? 1 : 0);
        QCOMPARE(text(&w, "veritabani_yolu") == u"başka.db", acts && name[0] == 'g');
    }
}

// A server address holding a password is refused before the file is written, so the password
// never lands in ayarlar.dat; the message shows it only as ***, whatever characters it holds.
// Without the password the address is saved.
void TestForm5::serverPasswordRefused() {
    const QByteArray before = testdb::fileBytes(settingsFileName());
    Shown<Form5> w(m_fx->workspace);
    const std::pair<QString, QString> typed[] = {
        {u"postgresql://muhasebe:Par@la@sunucu/fatura"_qs,
         u"postgresql://muhasebe:***@sunucu/fatura"_qs},
        {u"postgresql://muhasebe:Pa/r?la@sunucu:5432/fatura"_qs,
         u"postgresql://muhasebe:***@sunucu:5432/fatura"_qs},
        {u"postgresql://muhasebe%3AParla@sunucu/fatura"_qs,
         u"postgresql://muhasebe:***@sunucu/fatura"_qs},
    };
    for (const auto &[address, shown] : typed) {
        m_fx->messages.clear();
        setText(&w, "veritabani_yolu", address);
        clickCaption(&w, "kaydet_dugmesi");
        QCOMPARE(m_fx->messageTexts(),
                 QStringList{u"Ayarlar kaydedilemedi.\nVeritabanı adresinde parola olmamalı: "_qs +
                             shown +
                             u"\nParola ~/.pgpass dosyasında ya da PGPASSWORD ortam "
                             "değişkeninde tutulur."_qs});
        QVERIFY(w.isVisible() && field(&w, "veritabani_yolu")->hasFocus());
        QCOMPARE(testdb::fileBytes(settingsFileName()), before);
    }
    m_fx->messages.clear();
    setText(&w, "veritabani_yolu", u"postgresql://muhasebe@sunucu/fatura"_qs);
    clickCaption(&w, "kaydet_dugmesi");
    QCOMPARE(m_fx->messageTexts(), QStringList{u"Ayarlar Kaydedildi."_qs});
    QCOMPARE(ayarlari_oku(2).veritabani_yolu, u"postgresql://muhasebe@sunucu/fatura"_qs);
}

// A font size "abc", a position "6 cm" and a VAT "%18" are refused, each naming its box with
// the form to type, the focus back in that box; nothing is written and nothing said saved.
// (Every refusal's words are test_settings'.)
void TestForm5::typedValuesRefused() {
    const QByteArray before = testdb::fileBytes(settingsFileName());
    Shown<Form5> w(m_fx->workspace);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const std::tuple<const char *, QString, QString> typed[] = {
        {"yer_fatura_no_boyutu", u"abc"_qs, u"Fatura No: Boyutu: \"abc\" bir sayı değil"_qs},
        {"yer_adresi_ust_bosluk", u"6 cm"_qs, u"\"3402\" biçiminde yazınız."_qs},
        {"kdv_yuzde", u"%18"_qs, u"\"18\" biçiminde yazınız."_qs}};
    for (const auto &[box, value, said] : typed) {
        m_fx->messages.clear();
        const QString kept = text(&w, box);
        setText(&w, box, value);
        field(&w, "veritabani_yolu")->setFocus();
        clickCaption(&w, "kaydet_dugmesi");
        QCOMPARE(m_fx->messages.size(), 1);
        QVERIFY2(m_fx->messages[0].text.contains(said), qPrintable(m_fx->messages[0].text));
        QVERIFY(w.isVisible());
        QTRY_VERIFY2(field(&w, box)->hasFocus(), box);
        QCOMPARE(testdb::fileBytes(settingsFileName()), before);
        setText(&w, box, kept);
    }
    m_fx->messages.clear();
    clickCaption(&w, "kaydet_dugmesi");
    QCOMPARE(m_fx->messageTexts(), QStringList{u"Ayarlar Kaydedildi."_qs});
}

// The form picture is shown under the page. The sample while the database holds no
// invoice; the database named in the box, saved or not, is read again at each opening, and
// its last invoice placed with the unsaved values in the boxes exactly as printing places it.
void TestForm5::preview() {
    ayarlar a = defaultSettings();
    a.yer_yazi_ile = {u"300"_qs, u"15500"_qs, u"Arial"_qs, u"14"_qs}; // ink near the foot
    ayarlari_yaz(a);
    QImage form(300, 424, QImage::Format_RGB32);
    form.fill(QColor(40, 200, 40));
    QVERIFY(form.save(u"fatura-formu.jpg"_qs));
    createDatabase(u"fatura.MDB"_qs);
    const QString other = u"diger.db"_qs;
    createDatabase(other);
    Database db(other, Database::Access::Write);
    for (qint64 number : {12, 7}) { // the last invoice is the largest number, not the newest
        QVERIFY(insertInvoice(db,
                              {{}, u"Müşteri %1"_qs.arg(number), {}, {}, {}, 1, {}, {}, {}, number},
                              {{2, u"Vida"_qs, u"10"_qs, u"50"_qs, u"100,00"_qs},
                               {1, u"Somun"_qs, QString(), u"5.5"_qs, u"5,50"_qs}}));
    }

    m_fx->workspace.seams.printTarget = {}; // the test print goes where a real one goes
    Form5 w(m_fx->workspace);
    PreviewWindow *p = openPreview(w);
    QVERIFY(p && p->invoice().sample && !p->formPicturePath().isEmpty());
    const auto page = [p] { return p->findChild<QWidget *>(u"sayfa"_qs)->grab().toImage(); };
    const QRect paper = p->paperRect();
    // Low on the sheet, below everything printed; beside the paper there is none of it.
    QVERIFY(greenish(page().pixel(paper.center().x(), paper.top() + paper.height() * 99 / 100)) &&
            !greenish(page().pixel(paper.topLeft() - QPoint(5, 5))));
    setText(&w, "veritabani_yolu", other);
    setText(&w, "yer_fatura_no_sol_bosluk", u"5000"_qs);
    setText(&w, "yer_adi_soyadi_yazitipi_adi", u"Yazı 1"_qs);
    setText(&w, "kdv_yuzde", u"18"_qs);
    QCOMPARE(openPreview(w), p);
    setText(&w, "yer_fatura_no_ust_bosluk", u"3000"_qs); // an open preview follows
    // The invoice as the invoice window shows it once loaded, with the rate of the boxes.
    Invoice invoice;
    invoice.setVatRate(u"18"_qs);
    QCOMPARE(loadStoredRows(invoice, invoiceRows(db, 12)), QString());
    RecordingPrinter printer;
    printInvoice(printer, w.settingsInBoxes(), invoice);
    page();
    QCOMPARE(described(p->printedLines()), described(printer.lines()));
    QCOMPARE(ayarlari_oku(23), a); // nothing was saved

    // The test print leaves the form out and puts its ink where the preview's page has it.
    if (!QPrinterInfo::defaultPrinter().isNull() ||
        QStandardPaths::findExecutable(u"pdftoppm"_qs).isEmpty())
        QSKIP("the test print would go to an installed printer, or poppler's pdftoppm is missing");
    QTest::mouseClick(field<QPushButton>(p, "deneme_baskisi_dugmesi"), Qt::LeftButton);
    const QStringList pdfs = QDir(u"baskilar"_qs).entryList({u"*.pdf"_qs});
    QCOMPARE(pdfs.size(), 1);
    const QString pdf = m_fx->dir.filePath(u"baskilar/"_qs + pdfs[0]);
    QVERIFY(m_fx->messages.size() == 1 && m_fx->messages[0].text == pdfNotice(pdf));
    const int dpi = 100;
    QProcess::execute(u"pdftoppm"_qs, {u"-r"_qs, QString::number(dpi), u"-png"_qs,
                                       u"-singlefile"_qs, pdf, pdf + u"-page"_qs});
    const QRect printedInk = ink(QImage(pdf + u"-page.png"_qs));
    QImage drawn(QImage(pdf + u"-page.png"_qs).size(), QImage::Format_RGB32);
    drawn.setDotsPerMeterX(qRound(dpi / 0.0254));
    drawn.setDotsPerMeterY(qRound(dpi / 0.0254));
    drawn.fill(Qt::white);
    const QRectF area = PdfPrinter::pageLayout().paintRect(QPageLayout::Point);
    drawPage(drawn, {}, {w.settingsInBoxes(), p->invoice().rows, {}, area, false});
    const QRect drawnInk = ink(drawn);
    QString seen;
    QDebug(&seen) << "preview" << drawnInk << "paper" << printedInk;
    QVERIFY2((drawnInk.topLeft() - printedInk.topLeft()).manhattanLength() <= 3 &&
                 (drawnInk.bottomRight() - printedInk.bottomRight()).manhattanLength() <= 5,
             qPrintable(seen));
}

QTEST_MAIN(TestForm5)
#include "test_form5.moc"
