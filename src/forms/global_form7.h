#pragma once

#include "platform/data/client_dataset.h"

#include <QDialog>
#include <QStringList>

namespace kavro::forms {

// The suite's base dialog: fixed-size window centred on the screen, a white
// toolbar strip across the top for the derived dialog's buttons, and Enter
// moving to the next field.
//
// Creation: a dialog's design is applied by the constructors (base first, then
// each derived class); its create event FormCreate must run after the whole
// design is in place, so dialogs are made with CreateForm<T>(...), which
// constructs and then runs DoCreate().
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);
    ~TCF_Global_Form7() override;

    // Runs the create event once (FormCreate); later calls do nothing.
    void DoCreate();

    // Enter as next-field key; sees every typed character of the dialog first.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    // Gives each named field exactly Flags and makes it not required. An unknown name fails with the
    // data layer's error; fields before it keep their new flags.
    void SetFlagField(kavro::data::ClientDataSet& DataSet, const QStringList& Field,
                      kavro::data::ProviderFlags Flags);
    // Makes the named fields the update key (in update, where and key) and takes
    // every other field out of the WHERE clause. Unknown names are skipped.
    void SetFlagKey(kavro::data::ClientDataSet& DataSet, const QStringList& Keys);

    // Components.
    QWidget* Panel_ToolBar;
    QWidget* Bevel_Panel;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar1;
    QWidget* Template_Separator1;
    QWidget* Panel_Separator_1;

protected:
    // The create event; runs after the complete design has been applied.
    virtual void FormCreate(QObject* Sender);

    // Sets the client size the design gives (the window stays fixed-size).
    void SetClientSize(int width, int height);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool created_ = false;
    bool centred_ = false;
};

// Constructs a dialog and runs its create event; a failing create event
// destroys the dialog and passes the error on.
template <class Form, class... Args>
Form* CreateForm(Args&&... args)
{
    auto* form = new Form(std::forward<Args>(args)...);
    try {
        form->DoCreate();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

} // namespace kavro::forms
