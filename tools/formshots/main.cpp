/*
 * Puts the main window's tabs and three dialogs plus the user dialog on screen one after another
 * and writes a PNG of each into an output folder. The notes and user dialogs are filled with fixed
 * sample data first. Each result is folded into one flag, which becomes the exit code.
 */
#include "aboutdialog.h"
#include "dialognotes.h"
#include "dialoguser.h"
#include "infoprogramname.h"
#include "operator.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTextStream>

namespace {

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    // The widget is shown and the waiting events are handled before the grab, so that the picture
    // has the finished layout.
    widget->show();
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << Qt::endl;
    widget->hide();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    // The lines print as they read, without the name of their logging category.
    qSetMessagePattern(QStringLiteral("%{message}"));
    QApplication app(argc, argv);
    // The font that the application itself uses, so the pictures show the real text widths.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 13));

    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("formshots"));
    // Making "." creates the folder itself with its missing parents, and succeeds if it is already
    // there.
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot make " << folder.path() << Qt::endl;
        return 1;
    }

    bool ok = true;
    QMainWindow window;
    Ui_MainWindow form;
    form.setupUi(&window);
    for (int tab = 0; tab < form.MainPage->count(); ++tab) {
        form.MainPage->setCurrentIndex(tab);
        // The &= still calls save() after a failure, so one unwritable picture does not stop the
        // rest.
        ok &= save(&window, folder, QStringLiteral("mainwindow-tab%1").arg(tab));
    }

    AboutDialog about;
    ok &= save(&about, folder, QStringLiteral("aboutdialog"));
    InfoProgramName programName;
    ok &= save(&programName, folder, QStringLiteral("infoprogramname"));
    DialogNotes notes;
    notes.setParam(QStringLiteral("Second session.\nFeels better after the first run."),
                   QStringLiteral("21.12.2026 09:30"), 2);
    ok &= save(&notes, folder, QStringLiteral("dialognotes"));

    User user;
    user.setNameText(QStringLiteral("Operator"));
    user.setPasswordText(QStringLiteral("master"));
    user.setEmailText(QStringLiteral("operator@example.org"));
    user.setEmailPasswordText(QStringLiteral("mail"));
    // Declared after the user it points to, so it is destroyed first.
    DialogUser userDialog;
    userDialog.setUser(&user);
    userDialog.showOperator();
    ok &= save(&userDialog, folder, QStringLiteral("dialoguser"));
    return ok ? 0 : 1;
}
