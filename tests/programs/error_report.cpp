// A program made only for the end-to-end tests (Linux and Wine): a button whose click handler
// throws, so that the tests can see the error reported and the program run on.
#include <stdexcept>

#include "forms.h"

using namespace forms;

// The message the tests look for on stderr.
constexpr const char* kMessage = "The handler failed on purpose: nothing was changed.";

class TErrorForm : public TForm {
 public:
  TButton* ThrowButton = nullptr;
  TButton* CloseButton = nullptr;
  TButton* Ticker = nullptr;  // moved one step along its row on every tick
  TTimer* Timer1 = nullptr;

  void ThrowButtonClick(TObject*) { throw std::runtime_error(kMessage); }
  void CloseButtonClick(TObject*) { Close(); }
  void Timer1Timer(TObject*) {
    ticks_ = (ticks_ + 1) % 12;
    Ticker->SetLeft(10 + ticks_ * 20);
  }

 protected:
  void Publish(Publisher& publish) override {
    publish.Class("TErrorForm");
    publish.Field("ThrowButton", ThrowButton);
    publish.Field("CloseButton", CloseButton);
    publish.Field("Ticker", Ticker);
    publish.Field("Timer1", Timer1);
    publish.Handler("ThrowButtonClick", &TErrorForm::ThrowButtonClick);
    publish.Handler("CloseButtonClick", &TErrorForm::CloseButtonClick);
    publish.Handler("Timer1Timer", &TErrorForm::Timer1Timer);
  }

 private:
  Integer ticks_ = 0;
};

TErrorForm* ErrorForm = nullptr;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(ErrorForm);
  Application->Run();
  return 0;
}
