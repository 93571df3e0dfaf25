#include <QApplication>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorimatics"));
    QApplication::setApplicationVersion(QStringLiteral("6.9.2"));
    return 0;
}
