/*
 * Builds the dialog from its form and frees the form object afterwards.
 */
#include "infoprogramname.h"
#include "ui_infoprogramname.h"

InfoProgramName::InfoProgramName(QWidget *parent) : QDialog(parent), ui(new Ui::InfoProgramName)
{
    ui->setupUi(this);
}

InfoProgramName::~InfoProgramName()
{
    delete ui;
}
