#pragma once
// The settings page: the seven skins, switched at once and stored on saving or closing, the
// plain look, and the update and association options saved into the settings record.

#include <QObject>

#include "platform/skins.h"

class TCatalogueConnection;
namespace Ui {
class TfrmMain;
}

class TSettingsPage final : public QObject {
    Q_OBJECT
  public:
    TSettingsPage(Ui::TfrmMain& ui, TCatalogueConnection& catalogue, QObject* parent);

    // Start-up: the skin names, the stored skin selected, loaded and shown.
    void StartUp();
    void cboSkinChange();
    void chkNoSkinClick();
    void btnSaveClick();

    TSkinData& SD() { return skinData_; }

  private:
    Ui::TfrmMain& ui_;
    TCatalogueConnection& catalogue_;
    TSkinData skinData_;
};
