#pragma once

#include <QDialog>
#include <memory>

class QFileSystemModel;
class QGroupBox;
class QPushButton;
class QTreeView;
class frmMAIN;
namespace db {
class Connection;
}
namespace sys {
class FileLock;
}
namespace vb {
class Guard;
}
namespace ui {
class ListBox;
}

// Record exchange: copies whole records between the open project (its
// working copy) and the project database of another project folder.
class frmEXPIMP : public QDialog {
    Q_OBJECT
public:
    explicit frmEXPIMP(frmMAIN* owner);
    ~frmEXPIMP() override;

    void Form_Load();
    void Form_Unload();
    // A folder chosen in the folder view.
    void dirEXP_Change(const QString& folder);
    void cmdEXP_Click();
    void cmdIMP_Click();
    void cmdSCHLIESSEN_Click();

    // The external project's connection (null while none is open).
    db::Connection* external() const;

    QGroupBox* fraEXP = nullptr;
    QTreeView* dirEXP = nullptr;
    ui::ListBox* lstEXP = nullptr;
    QGroupBox* fraIMP = nullptr;
    ui::ListBox* lstIMP = nullptr;
    QPushButton* cmdEXP = nullptr;
    QPushButton* cmdIMP = nullptr;
    QPushButton* cmdSCHLIESSEN = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void DATENSATZLISTE(db::Connection& cnn, ui::ListBox* list);
    // extern_: the target is the other project's database (cnnEXP_).
    void UEBERTRAGEN(db::Connection& source, ui::ListBox* sourceList, db::Connection& target, bool extern_);
    // Takes the other project's lock and opens its database anew, as steps
    // of g; false (after their box) when another run held it the whole wait
    // or the database does not open.
    bool externSperren(vb::Guard& g, sys::FileLock& sperre);
    // Keeps the projects folder open and at the top of the folder view while
    // the view fills in, until the user moves on.
    void showStartFolder();
    // False (with a hint) while no other project is open for the arrows.
    bool externalChosen();

    frmMAIN* main_;
    QFileSystemModel* model_ = nullptr;
    std::unique_ptr<db::Connection> cnnEXP_;
    QString pfadEXP_, projektEXP_; // its database and the project's name
    QString startFolder_;
    bool open_ = false;
    bool unloaded_ = false;
    int sprache_ = 3;
};
