#pragma once
// The results calculator: reconciles the local totals with the figures that
// the project's statistics site credits, and sizes the next results.txt.
#include "app/look.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/painted.h"

class MainWindow;

class TForm3 : public tk::Form {
    Q_OBJECT
public:
    // Creates the window hidden; its creation handler reads from the main window.
    explicit TForm3(MainWindow& main);

    // The main window's "Rechner": lays the window over the main window and
    // shows it; FormShow fills the rows.
    void Open();

    // "Ja" under "Bei Programmende": the exit adds the results.txt figures
    // to the site's figures.
    bool AddAtExit() const;
    void ApplyLook(const WindowLook& look);

    void FormCreate();
    void FormShow();
    void Edit5Change();
    void Edit6Change();
    void BitBtn1Click(); // OK
    void BitBtn2Click(); // "Abbrechen"
    void Button3Click(); // X
    void Edit1KeyPress(tk::KeyChar& key);
    void Edit2KeyPress(tk::KeyChar& key);
    void Edit3KeyPress(tk::KeyChar& key);
    void Edit4KeyPress(tk::KeyChar& key);
    void Edit5KeyPress(tk::KeyChar& key);
    void Edit6KeyPress(tk::KeyChar& key);

private:
    // Controls, as the window lays them out; tests reach them through Form3Controls.
    friend struct Form3Controls;
    tk::Bevel *Bevel1, *Bevel8, *Bevel2, *Bevel3, *Bevel4, *Bevel6, *Bevel7, *Bevel5;
    tk::Panel* Panel2;
    tk::Label *Label2, *Label31;
    tk::Button *Button6, *Button3;
    tk::Label *Label14, *Label15, *Label30;
    tk::Label *Label8, *Label9, *Label10, *Label26, *Label11, *Label12, *Label13;
    tk::Label *Label1, *Label3, *Label4, *Label6, *Label27, *Label5, *Label7;
    tk::Label *Label16, *Label17, *Label18, *Label19, *Label20, *Label21, *Label22, *Label23, *Label24, *Label25;
    tk::Edit *Edit1, *Edit2, *Edit3, *Edit4;
    tk::Label *Label28, *Label32, *Label29, *Label33, *Label34, *Label35;
    tk::Edit *Edit5, *Edit6;
    tk::CheckBox* CheckBox1;
    tk::BitBtn *BitBtn2, *BitBtn1;

    void CreateControls();
    void CreateToolTips();
    void WireHandlers();
    // The sign key of the row III fields: "-" in front, or the first
    // character off when the value is negative.
    void ToggleSign(tk::Edit* edit, bool negative);
    // Writes the partner field of the Edit5/Edit6 pair.
    void WritePartner(tk::Edit* partner, const QString& text);

    MainWindow& main_;
    // While set, Edit6's change event leaves its rule to the caller.
    bool settingTarget_ = false;
    // How deep the Edit5/Edit6 exchange is nested; stops a runaway exchange.
    int exchangeDepth_ = 0;
};
