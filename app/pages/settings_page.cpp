/*
 * Ties the settings controls to the global Config and to the page's skin data. StartUp fills the
 * skin list and applies the stored skin, and the skin box and the plain-look box change the look
 * at once. btnSaveClick copies every control into Config and writes it with SaveConfigRecord.
 */
#include "app/pages/settings_page.h"

#include <QCoreApplication>

#include "data/config.h"
#include "platform/error_report.h"
#include "services/swf_association.h"
#include "ui_MainForm.h"

// Each handler runs inside Guarded.
TSettingsPage::TSettingsPage(Ui::TfrmMain& ui, TCatalogueConnection& catalogue, QObject* parent)
    : QObject(parent), ui_(ui), catalogue_(catalogue) {
    using platform::Guarded;
    connect(ui_.cboSkin, &QComboBox::activated, this,
            [this] { Guarded([this] { cboSkinChange(); }); });
    connect(ui_.chkNoSkin, &QCheckBox::clicked, this,
            [this] { Guarded([this] { chkNoSkinClick(); }); });
    connect(ui_.btnSave, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnSaveClick(); }); });
}

void TSettingsPage::StartUp() {
    for (int i = 0; i < TSkinStore::Count(); ++i)
        ui_.cboSkin->addItem(TSkinStore::Name(i));
    // A stored index outside the list selects nothing and shows the first skin.
    const int stored = Config->SkinId;
    // If Count() is 7, a stored 9 is unknown: the box selects nothing and skin 0 is loaded.
    const bool known = stored >= 0 && stored < TSkinStore::Count();
    ui_.cboSkin->setCurrentIndex(known ? stored : -1);
    skinData_.LoadFromStore(known ? stored : 0);
    skinData_.SetActive(true);
}

void TSettingsPage::cboSkinChange() {
    // Picking a skin applies it at once and turns skinning back on; nothing is stored until
    // saving.
    skinData_.LoadFromStore(ui_.cboSkin->currentIndex());
    skinData_.SetActive(true);
}

void TSettingsPage::chkNoSkinClick() {
    // Checking the plain look turns skinning off and disables the skin box; unchecking it turns
    // both back on.
    skinData_.SetActive(!ui_.chkNoSkin->isChecked());
    ui_.cboSkin->setEnabled(skinData_.Active());
}

void TSettingsPage::btnSaveClick() {
    ui_.btnSave->setEnabled(false);
    // The .swf association is touched only when its box differs from the stored setting.
    const bool assign = ui_.chkFileAssign->isChecked();
    if (assign != Config->SwfAssign) {
        if (assign)
            TSysCommon::AssignSwfFile(QCoreApplication::applicationFilePath());
        else
            TSysCommon::UnassignSwfFile(QString());
    }
    // A box with nothing selected (-1) is stored as skin 0.
    Config->SkinId = std::max(ui_.cboSkin->currentIndex(), 0);
    Config->GameAutoUpdate = ui_.chkUpdateGame->isChecked();
    Config->AutoDownload = ui_.radAutoUpdate->isChecked();
    Config->UpdateHint = ui_.radUpdateHint->isChecked();
    // Stored after the association step, so the comparison above saw the previous setting.
    Config->SwfAssign = ui_.chkFileAssign->isChecked();
    SaveConfigRecord(catalogue_, *Config);
    ui_.btnSave->setEnabled(true);
}
