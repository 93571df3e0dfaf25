#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
namespace Ui {
class InfoProgramName;
}
QT_END_NAMESPACE

// Tells the operator that a program needs a name; both buttons only close it.
class InfoProgramName : public QDialog
{
    Q_OBJECT

public:
    explicit InfoProgramName(QWidget *parent = nullptr);
    ~InfoProgramName() override;

private:
    Ui::InfoProgramName *ui;
};
