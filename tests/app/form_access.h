#pragma once
// The controls of the three windows, by the names their layouts fix, for the
// tests that click, type and read what a user sees. The windows keep their
// controls to themselves; each names its struct here as a friend. A struct
// copies the pointers, which stay the same from the window's creation on.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"

// The controls of the main window.
struct Form1Controls {
    explicit Form1Controls(const TForm1& form)
        : Bevel1(form.Bevel1), Bevel2(form.Bevel2), Bevel3(form.Bevel3), Bevel4(form.Bevel4), Bevel5(form.Bevel5),
          Bevel6(form.Bevel6), Bevel7(form.Bevel7), Bevel8(form.Bevel8), Bevel9(form.Bevel9), Bevel10(form.Bevel10),
          Bevel11(form.Bevel11), Bevel12(form.Bevel12), Bevel13(form.Bevel13), Bevel14(form.Bevel14),
          Panel2(form.Panel2), Label1(form.Label1), Label31(form.Label31), Button6(form.Button6), Button3(form.Button3),
          Btn_Options(form.Btn_Options), Btn_Help(form.Btn_Help), Label5(form.Label5), Label6(form.Label6),
          Label7(form.Label7), Label8(form.Label8), CheckBox1(form.CheckBox1), CheckBox2(form.CheckBox2),
          CheckBox3(form.CheckBox3), Label9(form.Label9), Label10(form.Label10), Label11(form.Label11),
          Label12(form.Label12), Label13(form.Label13), Label14(form.Label14), Label15(form.Label15),
          Label17(form.Label17), Label18(form.Label18), Label19(form.Label19), Label2(form.Label2), Label3(form.Label3),
          Label4(form.Label4), Label24(form.Label24), Label25(form.Label25), Label26(form.Label26), Gauge1(form.Gauge1),
          Gauge2(form.Gauge2), Gauge3(form.Gauge3), Gauge4(form.Gauge4), Gauge5(form.Gauge5), Gauge6(form.Gauge6),
          Button4(form.Button4), Button5(form.Button5), Button2(form.Button2), Button1(form.Button1),
          Button8(form.Button8), Button7(form.Button7), Label23(form.Label23), Label16(form.Label16),
          Image1(form.Image1), Edit1(form.Edit1), Label20(form.Label20), Btn_genResults(form.Btn_genResults),
          Button9(form.Button9), Label21(form.Label21), Label22(form.Label22), Panel1(form.Panel1), Panel3(form.Panel3)
    {}

    tk::Bevel *Bevel1, *Bevel2, *Bevel3, *Bevel4, *Bevel5, *Bevel6, *Bevel7, *Bevel8, *Bevel9, *Bevel10, *Bevel11,
        *Bevel12, *Bevel13, *Bevel14;
    tk::Panel* Panel2;
    tk::Label *Label1, *Label31;
    tk::Button *Button6, *Button3, *Btn_Options, *Btn_Help;
    tk::Label *Label5, *Label6, *Label7, *Label8;
    tk::CheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    tk::Label *Label9, *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label17, *Label18, *Label19,
        *Label2, *Label3, *Label4, *Label24, *Label25, *Label26;
    tk::Gauge *Gauge1, *Gauge2, *Gauge3, *Gauge4, *Gauge5, *Gauge6;
    tk::Button *Button4, *Button5, *Button2, *Button1, *Button8, *Button7;
    tk::Label *Label23, *Label16;
    tk::Image* Image1;
    tk::Edit* Edit1;
    tk::Label* Label20;
    tk::Button *Btn_genResults, *Button9;
    tk::Label *Label21, *Label22;
    tk::Panel *Panel1, *Panel3;
};

// The controls of the options window.
struct Form2Controls {
    explicit Form2Controls(const TForm2& form)
        : Panel2(form.Panel2), Label2(form.Label2), Label31(form.Label31), Button3(form.Button3), Button6(form.Button6),
          GroupBox1(form.GroupBox1), Label1(form.Label1), Label3(form.Label3), Edit1(form.Edit1), Edit2(form.Edit2),
          Button1(form.Button1), Button2(form.Button2), RadioGroup1(form.RadioGroup1), GroupBox3(form.GroupBox3),
          Panel1(form.Panel1), Edit5(form.Edit5), SpeedButton1(form.SpeedButton1), Panel3(form.Panel3),
          Edit6(form.Edit6), SpeedButton2(form.SpeedButton2), GroupBox2(form.GroupBox2), Label4(form.Label4),
          Label5(form.Label5), Edit3(form.Edit3), Edit4(form.Edit4), BitBtn2(form.BitBtn2), BitBtn1(form.BitBtn1)
    {}

    tk::Panel* Panel2;
    tk::Label *Label2, *Label31;
    tk::Button *Button3, *Button6;
    tk::GroupBox* GroupBox1;
    tk::Label *Label1, *Label3;
    tk::Edit *Edit1, *Edit2;
    tk::Button *Button1, *Button2;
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
};

// The controls of the results calculator.
struct Form3Controls {
    explicit Form3Controls(const TForm3& form)
        : Bevel1(form.Bevel1), Bevel8(form.Bevel8), Bevel2(form.Bevel2), Bevel3(form.Bevel3), Bevel4(form.Bevel4),
          Bevel6(form.Bevel6), Bevel7(form.Bevel7), Bevel5(form.Bevel5), Panel2(form.Panel2), Label2(form.Label2),
          Label31(form.Label31), Button6(form.Button6), Button3(form.Button3), Label14(form.Label14),
          Label15(form.Label15), Label30(form.Label30), Label8(form.Label8), Label9(form.Label9), Label10(form.Label10),
          Label26(form.Label26), Label11(form.Label11), Label12(form.Label12), Label13(form.Label13),
          Label1(form.Label1), Label3(form.Label3), Label4(form.Label4), Label6(form.Label6), Label27(form.Label27),
          Label5(form.Label5), Label7(form.Label7), Label16(form.Label16), Label17(form.Label17), Label18(form.Label18),
          Label19(form.Label19), Label20(form.Label20), Label21(form.Label21), Label22(form.Label22),
          Label23(form.Label23), Label24(form.Label24), Label25(form.Label25), Edit1(form.Edit1), Edit2(form.Edit2),
          Edit3(form.Edit3), Edit4(form.Edit4), Label28(form.Label28), Label32(form.Label32), Label29(form.Label29),
          Label33(form.Label33), Label34(form.Label34), Label35(form.Label35), Edit5(form.Edit5), Edit6(form.Edit6),
          CheckBox1(form.CheckBox1), BitBtn2(form.BitBtn2), BitBtn1(form.BitBtn1)
    {}

    tk::Bevel *Bevel1, *Bevel8, *Bevel2, *Bevel3, *Bevel4, *Bevel6, *Bevel7, *Bevel5;
    tk::Panel* Panel2;
    tk::Label *Label2, *Label31;
    tk::Button *Button6, *Button3;
    tk::Label *Label14, *Label15, *Label30, *Label8, *Label9, *Label10, *Label26, *Label11, *Label12, *Label13, *Label1,
        *Label3, *Label4, *Label6, *Label27, *Label5, *Label7, *Label16, *Label17, *Label18, *Label19, *Label20,
        *Label21, *Label22, *Label23, *Label24, *Label25;
    tk::Edit *Edit1, *Edit2, *Edit3, *Edit4;
    tk::Label *Label28, *Label32, *Label29, *Label33, *Label34, *Label35;
    tk::Edit *Edit5, *Edit6;
    tk::CheckBox* CheckBox1;
    tk::BitBtn *BitBtn2, *BitBtn1;
};

// ControlsOf(Form1).Button1: a window's controls, from the window or a pointer to it.
inline Form1Controls ControlsOf(const TForm1& form) { return Form1Controls(form); }
inline Form1Controls ControlsOf(const TForm1* form) { return Form1Controls(*form); }
inline Form2Controls ControlsOf(const TForm2& form) { return Form2Controls(form); }
inline Form2Controls ControlsOf(const TForm2* form) { return Form2Controls(*form); }
inline Form3Controls ControlsOf(const TForm3& form) { return Form3Controls(form); }
inline Form3Controls ControlsOf(const TForm3* form) { return Form3Controls(*form); }
