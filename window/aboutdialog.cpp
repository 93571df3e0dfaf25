#include "aboutdialog.h"
#include "ui_aboutdialog.h"

// The images live in the static window library; registering them here keeps the linker from
// dropping them and makes them available before the form asks for them.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    initResources();
    ui->setupUi(this);
    ui->label_buildDate->setText(QStringLiteral("7.10.2026"));
    ui->label_release->setText(QStringLiteral("0.1.7"));
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::on_pushButton_clicked()
{
    close();
}
