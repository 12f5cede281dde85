#pragma once
// The options window: folders, the main window's position, the appearance
// style and the two custom colours.
#include "app/look.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/painted.h"

class MainWindow;

// What the settings writer takes from the options window at exit: the texts
// of the X and Y fields and of the two colour number fields, as typed, and
// the style choice (-1 for none).
struct OptionsExitFields {
    QString PosX, PosY;
    int StyleIndex = -1;
    QString PanelColor, BackgroundColor;
};

class TForm2 : public tk::Form {
    Q_OBJECT
public:
    // Creates the window hidden; its creation handler reads from the main window.
    explicit TForm2(MainWindow& main);

    // The main window's "Optionen": lays the window over the main window,
    // refreshes position fields, swatches and style choice, and shows it.
    void Open();
    // The X and Y fields take the main window's position, as opening does;
    // after the user has moved the main window.
    void ShowMainPosition();

    OptionsExitFields ExitFields() const;
    void ApplyLook(const WindowLook& look);

    void FormCreate();
    void BitBtn1Click();      // OK
    void BitBtn2Click();      // "Abbrechen"
    void Button3Click();      // X
    void SpeedButton1Click(); // panel colour
    void SpeedButton2Click(); // background colour
    void Button1Click();      // "…" of the source folder
    void Button2Click();      // "…" of the destination folder
    void Edit3KeyPress(tk::KeyChar& key);
    void Edit4KeyPress(tk::KeyChar& key);
    void Edit5KeyPress(tk::KeyChar& key);
    void Edit6KeyPress(tk::KeyChar& key);

    // On leaving the window: one plain message with a line for each number
    // field whose text will not reach mervo.rc, naming the field and the
    // value kept instead. Nothing when every field holds a valid number.
    void ReportFieldsKept();

private:
    // Controls, as the window lays them out; tests reach them through Form2Controls.
    friend struct Form2Controls;
    tk::Panel* Panel2;
    tk::Label *Label2, *Label31;
    tk::Button *Button3, *Button6;
    tk::GroupBox* GroupBox1;
    tk::Label *Label1, *Label3;
    tk::Edit *Edit1, *Edit2;
    tk::Button *Button1, *Button2; // "…": the folder chooser of Edit1 and Edit2
    tk::RadioGroup* RadioGroup1;
    tk::GroupBox* GroupBox3;
    tk::Panel* Panel1;
    tk::Edit* Edit5;
    tk::SpeedButton* SpeedButton1;
    tk::Panel* Panel3;
    tk::Edit* Edit6;
    tk::SpeedButton* SpeedButton2;
    tk::GroupBox* GroupBox2;
    tk::Label *Label4, *Label5;
    tk::Edit *Edit3, *Edit4;
    tk::BitBtn *BitBtn2, *BitBtn1;

    void CreateControls();
    void CreateToolTips();
    void WireHandlers();
    // Sets the style choice from a style number: above 2 chooses the last
    // entry, below 0 none.
    void SetStyleChoice(int32_t styleIndex);
    // The colour dialog for one swatch and its number field.
    void PickColorInto(tk::Panel* swatch, tk::Edit* number);
    // The folder chooser for one folder field; inEffect is the settings' folder.
    void PickFolderInto(tk::Edit* field, const QString& caption, const std::string& inEffect);
    // OK's question for a folder field whose folder is not there (which:
    // "Quellordner" or "Zielordner"); true to go on.
    bool MayKeepFolder(tk::Edit* field, const QString& which);

    MainWindow& main_;
};
