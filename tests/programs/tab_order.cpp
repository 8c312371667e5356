// A program made only for the end-to-end tests: Tab follows TabStop and TabOrder as they are at
// the moment, changed at run time. Each button prints its name when clicked; Shuffle takes First
// out of the tab stops and puts Third after itself.
#include <cstdio>

#include "forms.h"

using namespace forms;

class TTabForm : public TForm {
 public:
  TButton* First = nullptr;
  TButton* Second = nullptr;
  TButton* Third = nullptr;
  TButton* Shuffle = nullptr;

  void ButtonClick(TObject* sender) {
    std::puts(static_cast<TComponent*>(sender)->Name.c_str());
    std::fflush(stdout);
  }
  void ShuffleClick(TObject* sender) {
    ButtonClick(sender);
    First->SetTabStop(false);
    Third->SetTabOrder(4);
  }

 protected:
  void Publish(Publisher& publish) override {
    publish.Class("TTabForm");
    publish.Field("First", First);
    publish.Field("Second", Second);
    publish.Field("Third", Third);
    publish.Field("Shuffle", Shuffle);
    publish.Handler("ButtonClick", &TTabForm::ButtonClick);
    publish.Handler("ShuffleClick", &TTabForm::ShuffleClick);
  }
};

TTabForm* TabForm = nullptr;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(TabForm);
  Application->Run();
  return 0;
}
