// The language of the windows: Chinese unless English is asked for, the choice kept for later
// runs, and in English not one Chinese character left anywhere in the three windows, in the
// texts that behaviours set later, or in the message boxes.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <set>
#include <utility>
#include <vector>

#include "app/language.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"
#include "waveform/tform3.h"

namespace quor {
namespace {

// Han ideographs (with extensions and compatibility forms), kana, bopomofo, CJK punctuation and
// the full-width forms: whatever of them is left in English is a text nobody translated.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x31BF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool hasCjk(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (isCjk(c)) return true;
    return false;
}

// Every text a widget tree shows or may show: titles, tips, captions, items, placeholders, and
// the charts' titles, axis labels, tick labels and item texts. Hidden widgets count too: they
// are shown by behaviours the walk does not reach.
class TextWalk {
  public:
    void window(QWidget& top, const QString& where) {
        widget(top, where);
        for (QWidget* child : top.findChildren<QWidget*>()) widget(*child, where);
    }

    void add(const QString& where, const QString& text) {
        if (hasCjk(text))
            untranslated.insert(where + QStringLiteral(": \"") + text + QLatin1Char('"'));
        ++seen;
    }

    std::set<QString> untranslated;
    int seen = 0;

  private:
    void widget(QWidget& w, const QString& window) {
        const QString where = window + QLatin1Char('.') + w.objectName();
        add(where + QStringLiteral(" title"), w.windowTitle());
        add(where + QStringLiteral(" tool tip"), w.toolTip());
        add(where + QStringLiteral(" status tip"), w.statusTip());
        add(where + QStringLiteral(" what's this"), w.whatsThis());
        if (auto* b = qobject_cast<const QAbstractButton*>(&w)) add(where, b->text());
        if (auto* l = qobject_cast<const QLabel*>(&w)) add(where, l->text());
        if (auto* g = qobject_cast<const QGroupBox*>(&w)) add(where, g->title());
        if (auto* e = qobject_cast<const QLineEdit*>(&w)) {
            add(where, e->text());
            add(where + QStringLiteral(" placeholder"), e->placeholderText());
        }
        if (auto* c = qobject_cast<const QComboBox*>(&w)) {
            for (int i = 0; i < c->count(); ++i)
                add(where + QStringLiteral(" item"), c->itemText(i));
            add(where + QStringLiteral(" placeholder"), c->placeholderText());
        }
        if (auto* p = qobject_cast<QCustomPlot*>(&w)) chart(*p, where);
    }

    void chart(QCustomPlot& plot, const QString& where) {
        for (const QCPAxisRect* rect : plot.axisRects()) {
            for (const QCPAxis* axis : rect->axes()) {
                add(where + QStringLiteral(" axis label"), axis->label());
                if (auto ticker = axis->ticker().dynamicCast<QCPAxisTickerText>())
                    for (const QString& tick : ticker->ticks())
                        add(where + QStringLiteral(" tick label"), tick);
            }
        }
        for (const QCPLayoutElement* element : plot.plotLayout()->elements(true))
            if (auto* text = qobject_cast<const QCPTextElement*>(element))
                add(where + QStringLiteral(" title"), text->text());
        for (int i = 0; i < plot.itemCount(); ++i)
            if (auto* text = qobject_cast<const QCPItemText*>(plot.item(i)))
                add(where + QStringLiteral(" item"), text->text());
        if (plot.legend != nullptr && plot.legend->visible())
            for (int i = 0; i < plot.plottableCount(); ++i)
                add(where + QStringLiteral(" legend"), plot.plottable(i)->name());
    }
};

// Settings go to a scratch folder, never to the user's own; the translation is taken out again.
// The system's locale variables are set per test (a C locale unless a test says otherwise) and
// given back afterwards.
class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settingsHome_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome_.path());
        for (const char* variable : localeVariables) {
            if (qEnvironmentVariableIsSet(variable))
                savedLocale_.emplace_back(variable, qgetenv(variable));
        }
        setSystemLocale("", "", "C");
    }
    void TearDown() override {
        installLanguage(*qApp, QString::fromLatin1(chineseLanguage));
        QLocale::setDefault(QLocale::system());
        for (const char* variable : localeVariables) qunsetenv(variable);
        for (const auto& [variable, value] : savedLocale_) qputenv(variable, value);
    }

    // An empty value leaves the variable unset.
    static void setSystemLocale(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (std::size_t i = 0; i < std::size(localeVariables); ++i) {
            if (*values[i] == '\0')
                qunsetenv(localeVariables[i]);
            else
                qputenv(localeVariables[i], values[i]);
        }
    }

    static void keep(const char* language) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quor-touch-tool"), QStringLiteral("quor-touch-tool"));
        settings.setValue(QLatin1String(languageSettingKey), QString::fromLatin1(language));
    }

    static QString keptSetting() {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quor-touch-tool"), QStringLiteral("quor-touch-tool"));
        return settings.value(QLatin1String(languageSettingKey)).toString();
    }

  private:
    static constexpr const char* localeVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QTemporaryDir settingsHome_;
    std::vector<std::pair<const char*, QByteArray>> savedLocale_;
};

const char* const chartHead = "按键差值图";  // Label2 of the main window

// Qt's own default locale has no say: only the system's locale variables do.
TEST_F(LanguageTest, DefaultIsChineseOnASystemThatIsNotEnglish) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(installLanguage(*qApp, QString()), QStringLiteral("zh"));
    EXPECT_TRUE(keptSetting().isEmpty()) << "nothing asked for, nothing kept";

    test::AppFixture fx;
    EXPECT_EQ(fx.form1().Label(2)->text(), QString::fromUtf8(chartHead));
    EXPECT_EQ(fx.form2().windowTitle(), QStringLiteral("Quor Touch 寄存器配置"));
    EXPECT_EQ(fx.form3().Button(1)->text(), QStringLiteral("清除显示"));
}

TEST_F(LanguageTest, ChoiceIsKeptUntilAnotherIsAskedFor) {
    struct Step {
        const char* requested;
        const char* chosen;
        const char* kept;
    };
    // One row per run of the program, in order.
    const Step runs[] = {
        {"", "zh", ""},     {"en", "en", "en"}, {"", "en", "en"},   {"fr", "en", "en"},
        {"zh", "zh", "zh"}, {"", "zh", "zh"},   {"en", "en", "en"}, {"EN", "en", "en"},
    };
    for (const Step& run : runs) {
        SCOPED_TRACE(run.requested);
        EXPECT_EQ(installLanguage(*qApp, QString::fromLatin1(run.requested)),
                  QString::fromLatin1(run.chosen));
        EXPECT_EQ(keptSetting(), QString::fromLatin1(run.kept));
        const QString shown = QCoreApplication::translate("TForm1", chartHead);
        EXPECT_EQ(shown == QString::fromUtf8(chartHead), QLatin1String(run.chosen) == "zh")
            << shown.toStdString();
    }
}

// With nothing kept and nothing asked for, the system's language of messages decides: English
// for an English locale, Chinese for any other and for the C locale. Nothing is kept by it.
TEST_F(LanguageTest, FirstRunFollowsTheSystemLanguage) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* chosen;
    };
    const Case cases[] = {
        {"", "", "en_US.UTF-8", "en"},
        {"", "", "en_GB", "en"},
        {"", "", "en", "en"},
        {"", "", "en_IN@utf8", "en"},
        {"", "", "zh_CN.UTF-8", "zh"},
        {"", "", "de_DE.UTF-8", "zh"},
        {"", "", "C", "zh"},
        {"", "", "C.UTF-8", "zh"},
        {"", "", "POSIX", "zh"},
        {"", "", "", "zh"},
        {"", "", "eo", "zh"},
        {"C", "", "en_US.UTF-8", "zh"},
        {"", "en_US.UTF-8", "zh_CN", "en"},
        {"en_GB.UTF-8", "zh_CN", "C", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + c.all + " LC_MESSAGES=" + c.messages +
                     " LANG=" + c.lang);
        setSystemLocale(c.all, c.messages, c.lang);
        EXPECT_EQ(installLanguage(*qApp, QString()), QString::fromLatin1(c.chosen));
        EXPECT_EQ(installedLanguage(*qApp), QString::fromLatin1(c.chosen));
        EXPECT_TRUE(keptSetting().isEmpty());
    }
}

// A kept choice and a request both outrank the system; a subcommand's request is not kept.
TEST_F(LanguageTest, KeptChoiceAndRequestOutrankTheSystem) {
    setSystemLocale("", "", "en_US.UTF-8");
    keep("zh");
    EXPECT_EQ(installLanguage(*qApp, QString()), QStringLiteral("zh"));

    EXPECT_EQ(installLanguage(*qApp, QStringLiteral("en"), LanguageRequest::thisRunOnly),
              QStringLiteral("en"));
    EXPECT_EQ(keptSetting(), QStringLiteral("zh")) << "a subcommand's --lang is for that run";

    setSystemLocale("", "", "C");
    EXPECT_EQ(installLanguage(*qApp, QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(keptSetting(), QStringLiteral("en"));
}

// The main window offers the choice; the windows keep their texts until the next start, which
// the list's tip and the status line say.
TEST_F(LanguageTest, MainWindowSwitchKeepsTheChoiceForTheNextStart) {
    for (const char* current : {"zh", "en"}) {
        SCOPED_TRACE(current);
        installLanguage(*qApp, QString::fromLatin1(current));
        test::AppFixture fx;
        fx.form1().show();
        auto* selector = fx.form1().findChild<QComboBox*>(QStringLiteral("languageSelector"));
        ASSERT_NE(selector, nullptr);
        EXPECT_TRUE(selector->isVisible());
        EXPECT_FALSE(selector->toolTip().isEmpty());
        EXPECT_EQ(selector->currentData().toString(), QString::fromLatin1(current));

        const int other = 1 - selector->currentIndex();
        const QString otherLanguage = selector->itemData(other).toString();
        const QString labelBefore = fx.form1().Label(2)->text();
        selector->setCurrentIndex(other);
        Q_EMIT selector->activated(other);
        EXPECT_EQ(keptSetting(), otherLanguage);
        EXPECT_EQ(fx.form1().Label(2)->text(), labelBefore) << "texts change at the next start";
        auto* note = fx.form1().findChild<QLabel*>(QStringLiteral("mainStatusLine"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(selector->itemText(other))) << note->text().toStdString();
    }
}

// In English one thing has one name across the windows: the button that opens the waveform
// window, its title and its chart; the generator's button and the file type it writes; the
// frequency boxes' unit, however a model switch spells it.
TEST_F(LanguageTest, EnglishNamesEachThingOneWay) {
    ASSERT_EQ(installLanguage(*qApp, QString::fromLatin1(englishLanguage)), QStringLiteral("en"));
    test::AppFixture fx;
    auto plain = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };

    const QString opener = plain(fx.form1().Button(3)->text());
    EXPECT_TRUE(fx.form3().windowTitle().contains(opener, Qt::CaseInsensitive))
        << opener.toStdString() << " / " << fx.form3().windowTitle().toStdString();
    QString chartTitle;
    for (QCPLayoutElement* element : fx.form3().Chart1->plotLayout()->elements(true))
        if (auto* text = qobject_cast<QCPTextElement*>(element)) chartTitle = text->text();
    EXPECT_TRUE(chartTitle.contains(opener, Qt::CaseInsensitive))
        << opener.toStdString() << " / " << chartTitle.toStdString();

    EXPECT_TRUE(plain(fx.form1().Button(5)->text())
                    .contains(QStringLiteral("program file"), Qt::CaseInsensitive))
        << fx.form1().Button(5)->text().toStdString();

    QStringList frequencies{fx.form1().CheckBox(4)->text()};
    for (const char* model : {"QuorR5A", "QuorK3A"}) {
        const int row = fx.form1().ComboBox1->findText(QString::fromLatin1(model));
        fx.form1().ComboBox1->setCurrentIndex(row);
        Q_EMIT fx.form1().ComboBox1->activated(row);
        frequencies << fx.form1().CheckBox(4)->text();
    }
    EXPECT_EQ(frequencies, (QStringList{"1MHz", "4MHz", "1MHz"}));
}

TEST_F(LanguageTest, ReadsTheRequestFromTheArguments) {
    struct Case {
        QStringList arguments;
        QString requested;
    };
    const QString program = QStringLiteral("quor-touch-tool");
    for (const Case& c : {
             Case{{program}, QString()},
             Case{{program, QStringLiteral("--lang"), QStringLiteral("en")}, QStringLiteral("en")},
             Case{{program, QStringLiteral("--virtual-kit"), QStringLiteral("--lang=zh")},
                  QStringLiteral("zh")},
             Case{{program, QStringLiteral("--lang")}, QString()},
             Case{{QStringLiteral("--lang"), QStringLiteral("en")}, QString()},  // the program name
         }) {
        EXPECT_EQ(requestedLanguage(c.arguments), c.requested)
            << c.arguments.join(' ').toStdString();
    }
}

TEST_F(LanguageTest, EnglishLeavesNoChineseCharacterInAnyWindow) {
    ASSERT_EQ(installLanguage(*qApp, QString::fromLatin1(englishLanguage)), QStringLiteral("en"));
    ASSERT_NE(QCoreApplication::translate("TForm1", chartHead), QString::fromUtf8(chartHead))
        << "the English translation is not built in";

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString unwritable = scratch.filePath(QStringLiteral("missing/folder/out.txt"));

    test::AppFixture fx;
    fx.form1().show();
    fx.form2().show();
    fx.form3().show();
    fx.settle();

    TextWalk walk;
    auto walkAll = [&](const QString& moment) {
        walk.window(fx.form1(), moment + QStringLiteral(" Form1"));
        walk.window(fx.form2(), moment + QStringLiteral(" Form2"));
        walk.window(fx.form3(), moment + QStringLiteral(" Form3"));
    };
    walkAll(QStringLiteral("start"));

    // Every model: the register window's family layouts and whatever the switch writes.
    for (int model = 0; model < fx.form1().ComboBox1->count(); ++model) {
        fx.form1().ComboBox1->setCurrentIndex(model);
        Q_EMIT fx.form1().ComboBox1->activated(model);
        fx.settle();
        walkAll(QStringLiteral("model ") + fx.form1().ComboBox1->itemText(model));
    }
    fx.form1().ComboBox1->setCurrentIndex(0);
    Q_EMIT fx.form1().ComboBox1->activated(0);

    // The automatic-threshold button names its second state.
    fx.form1().Button(6)->click();
    walkAll(QStringLiteral("auto thresholds on"));
    fx.form1().Button(6)->click();

    // The boxes: the two readback errors and each file action that fails.
    fx.applyReport(test::AppFixture::makeReport(0xA5, {{8, 0x3A}, {10, 0}}));
    fx.applyReport(test::AppFixture::makeReport(0xA5, {{8, 0x3B}, {10, 0}}));
    fx.dialogs.answers.push_back({true, unwritable});
    fx.form1().Button(5)->click();  // program file
    fx.dialogs.answers.push_back({true, scratch.path()});
    fx.form1().Button(4)->click();  // import: a folder
    fx.dialogs.answers.push_back({true, unwritable});
    fx.form3().Button(3)->click();  // waveform save
    fx.dialogs.answers.push_back({true, scratch.filePath(QStringLiteral("none.txt"))});
    fx.form3().Button(4)->click();  // waveform import
    fx.settle();
    EXPECT_GE(fx.boxes.shown.size(), 6u) << "every failure above shows a box";
    for (const test::ShownBox& box : fx.boxes.shown) walk.add(QStringLiteral("box"), box.text);

    EXPECT_GT(walk.seen, 1000) << "the walk reached the windows";
    std::string report;
    for (const QString& text : walk.untranslated) report += "\n  " + text.toStdString();
    EXPECT_TRUE(walk.untranslated.empty())
        << "texts without an English translation (add them to translations/quor_touch_tool_en.ts):"
        << report;
}

}  // namespace
}  // namespace quor
