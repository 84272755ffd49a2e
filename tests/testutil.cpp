#include "testutil.h"

#include "core/Settings.h"
#include "output/OutputView.h"
#include "text/ByteText.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvex::test {

namespace {
QString homePath;
}

IsolatedHome::IsolatedHome() : m_path(m_dir.path())
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary home folder");
    const struct {
        const char* name;
        const char* sub;
    } folders[] = {{"HOME", ""},
                   {"XDG_CONFIG_HOME", "/.config"},
                   {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"},
                   {"XDG_STATE_HOME", "/.local/state"},
                   {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& f : folders) {
        const QString p = m_path + QString::fromLatin1(f.sub);
        QDir().mkpath(p);
        qputenv(f.name, QFile::encodeName(p));
    }
    QFile::setPermissions(m_path + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    homePath = m_path;
}

const QString& HomePath() { return homePath; }

void HideSystemDefaults()
{
    const QString system = homePath + QStringLiteral("/system");
    QDir().mkpath(system);
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
}

void ShowActive(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window did not become active");
}

QString IniPath() { return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'); }

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Through the system's bytes, so that any file name can be made (see DecodeBytes).
    FILE* stream = std::fopen(EncodeBytes(path).constData(), "wb");
    const auto size = static_cast<size_t>(bytes.size());
    bool written = stream && std::fwrite(bytes.constData(), 1, size, stream) == size;
    if (stream && std::fclose(stream) != 0)
        written = false;
    if (!written)
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
}

QString KorvexBinary()
{
    const QString fromCTest = qEnvironmentVariable("KORVEX_BINARY");
    return fromCTest.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/korvex")
                               : fromCTest;
}

QString SettingsErrorOnQuit(const QString& program, const QStringList& arguments)
{
    QTemporaryDir config;
    const QString settings =
        config.filePath(QFileInfo(program).completeBaseName() + QStringLiteral(".ini"));
    if (!QDir().mkpath(settings))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    QByteArray errors;
    // Asked to quit only once the window is up, when the quit signals are handled.
    QDeadlineTimer deadline(60000);
    while (!errors.contains("Flushing top level") && process.waitForReadyRead(60000) &&
           !deadline.hasExpired())
        errors += process.readAllStandardError();
    const bool painted = errors.contains("Flushing top level");
    process.terminate();
    process.waitForFinished(60000);
    errors += process.readAllStandardError();
    return painted ? QString::fromUtf8(errors) : QString();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ModalAnswer::ModalAnswer(Action act)
    : m_act(std::move(act)), m_before(QApplication::activeModalWidget()),
      m_window(QApplication::activeWindow())
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button)
    : ModalAnswer([button](QWidget* dialog) { ClickStandardButton(dialog, button); })
{
}

void ModalAnswer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_before || !modal->isVisible())
        return;
    // Keys and focus belong to the active window; a platform that never activates it
    // still gets its answer after a while.
    if (!modal->isActiveWindow() && ++m_inactivePolls < 100)
        return;
    m_timer.stop();
    m_acted = true;
    m_title = modal->windowTitle();
    if (const auto* box = qobject_cast<QMessageBox*>(modal))
        m_text = box->text();
    const QPointer<QWidget> guard(modal);
    m_act(modal);
    // An action that failed to close the dialog must not leave the test waiting forever.
    if (guard && guard->isVisible() && QTest::currentTestFailed()) {
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
            dialog->reject();
        else
            guard->close();
    }
    // This platform leaves no window active when a dialog closes, and a window's shortcuts
    // act only while it is active.
    if ((!guard || !guard->isVisible()) && m_window && m_window->isVisible() &&
        !m_window->isActiveWindow()) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window))
            qWarning("the window below the dialog did not become active");
    }
}

MenuAnswer::MenuAnswer(Action act) : m_act(std::move(act))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        m_timer.stop();
        m_acted = true;
        m_act(menu);
        // A failed action must not leave the menu's loop waiting forever.
        if (menu->isVisible() && QTest::currentTestFailed())
            menu->close();
    });
    m_timer.start();
}

QSet<QRgb> CellColours(OutputView& view, qint64 position)
{
    const QImage image = view.viewport()->grab().toImage();
    const QFontMetrics metrics(view.font());
    const QRect cell(view.pointOf(position),
                     QSize(metrics.horizontalAdvance(u'x'), metrics.lineSpacing()));
    QSet<QRgb> colours;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colours;
}

bool IsMonospaced(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
}

bool HasColour(const QSet<QRgb>& colours, const QColor& want)
{
    return std::any_of(colours.begin(), colours.end(), [&want](QRgb rgb) {
        const QColor c(rgb);
        return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                   std::abs(c.blue() - want.blue()) <
               200;
    });
}

QPalette SchemePalette(const QString& name)
{
    if (name == u"light") {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }
    // The colours of every palette role in QPalette::ColorRole order, as qt6ct's scheme files
    // list them.
    const QHash<QString, const char*> schemes = {
        {QStringLiteral("darker"),
         "#ffffff #424245 #979797 #5e5c5b #302f2e #4a4947 #ffffff #ffffff #ffffff #3d3d3d #222020 "
         "#e7e4e0 #12608a #f9f9f9 #0986d3 #a70b06 #5c5b5a #ffffff #3f3f36 #ffffff #ffffff"},
        {QStringLiteral("dusk"),
         "#000000 #7f7f7f #ffffff #cbc7c4 #7f7f7f #b8b5b2 #000000 #ffffff #000000 #7f7f7f #7f7f7f "
         "#707070 #308cc6 #ffffff #0000ff #ff00ff #7f7f7f #000000 #7f7f7f #000000 #000000"},
        {QStringLiteral("breeze dark"),
         "#fcfcfc #31363b #40464c #363b40 #191b1d #25292c #fcfcfc #ffffff #fcfcfc #1b1e20 #2a2e32 "
         "#000000 #3daee9 #fcfcfc #1d99f3 #9b59b6 #232629 #000000 #31363b #fcfcfc #a1a9b1"},
    };
    const QStringList colours = QString::fromLatin1(schemes.value(name)).split(u' ');
    if (colours.size() != QPalette::NColorRoles)
        qFatal("no colour scheme %s", qPrintable(name));
    QPalette palette;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (role != QPalette::NoRole)
            palette.setColor(QPalette::All, QPalette::ColorRole(role), QColor(colours[role]));
    }
    return palette;
}

void SetAppPalette(const QPalette& palette)
{
    QApplication::setPalette(palette);
    // The window colour, which no widget sets for itself, shows that a widget took the palette.
    const auto taken = [window = palette.color(QPalette::Active, QPalette::Window)] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::all_of(widgets.cbegin(), widgets.cend(), [&window](const QWidget* w) {
            return w->palette().color(QPalette::Active, QPalette::Window) == window;
        });
    };
    QTRY_VERIFY(taken());
}

void ClickStandardButton(QWidget* dialog, QMessageBox::StandardButton button)
{
    QAbstractButton* target = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        target = box->button(button);
    else if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        target = buttons->button(static_cast<QDialogButtonBox::StandardButton>(button));
    if (!target)
        QFAIL(qPrintable(QStringLiteral("no such button in ") + dialog->windowTitle()));
    // A file dialog enables its button once it has looked up the typed name, which takes a
    // while on a loaded machine; a click before that does nothing and the dialog stays.
    QTRY_VERIFY_WITH_TIMEOUT(target->isEnabled(), 10000);
    QTest::mouseClick(target, Qt::LeftButton);
}

void ClickButton(QWidget* dialog, const QString& objectName)
{
    auto* target = dialog->findChild<QAbstractButton*>(objectName);
    if (!target)
        QFAIL(qPrintable(QStringLiteral("no button ") + objectName + QStringLiteral(" in ") +
                         dialog->windowTitle()));
    QTest::mouseClick(target, Qt::LeftButton);
}

namespace {

// Capabilities that let root ignore file permissions.
constexpr quint32 OverrideCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

PermissionsEnforced::PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (::geteuid() == 0 && ThreadCapabilities(data, false)) {
        m_savedEffective = data[0].effective;
        data[0].effective &= ~OverrideCapabilities;
        m_dropped = ThreadCapabilities(data, true);
    }
    QTemporaryDir probe;
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadUser | QFileDevice::ExeUser;
    QFile::setPermissions(probe.path(), readOnly);
    QFile file(probe.filePath(QStringLiteral("probe")));
    m_enforced = !file.open(QIODevice::WriteOnly);
    file.close();
    QFile::setPermissions(probe.path(),
                          readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

PermissionsEnforced::~PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (m_dropped && ThreadCapabilities(data, false)) {
        data[0].effective = m_savedEffective;
        ThreadCapabilities(data, true);
    }
}

FileSizeLimit::FileSizeLimit(quint64 limit)
{
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    m_saved = current.rlim_cur;
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    current.rlim_cur = rlim_t(limit);
    ::setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = rlim_t(m_saved);
    ::setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, m_handler);
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!m_mounted)
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill() const
{
    QFile filler(m_folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
}

} // namespace korvex::test
