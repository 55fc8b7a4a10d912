// The instrument view; threads as the header says.
#include "Views/InstrumentView.h"

#include "Audio/PlayerMixer.h"
#include "Foundation/Variables/Variable.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/TableHolder.h"
#include "Player/Player.h"
#include "System/FileSystem/Path.h"
#include "UI/Fields/FieldFormat.h"
#include "UI/Fields/UIBigHexVarField.h"
#include "UI/Fields/UIIntVarOffField.h"
#include "UI/Fields/UINoteVarField.h"
#include "UI/Fields/UIStaticField.h"
#include "UI/MessageBox.h"
#include "Views/EditKeys.h"
#include "Views/ImportSampleDialog.h"
#include "Views/ViewContext.h"

#include <cstdio>
#include <string>

namespace {

// What the "table" field holds when the instrument has no table.
constexpr int kTableOff = -1;

// The "sample" field: the chosen sample's name, or the name of a sample the save file gives
// that the pool does not hold, marked missing.
class SampleField : public UIIntVarField {
public:
  // The limits are fixed when the field is built, so a pool that has grown is offered only after a
  // rebuild.
  SampleField(ScreenPoint position, SampleInstrument& instrument, Variable& variable, int min,
              int max)
      : UIIntVarField(position, variable, "sample: %s", min, max, 1, 0x10),
        instrument_(instrument) {}

  std::string GetText() override {
    // Asked at each call, so the mark goes as soon as the instrument no longer reports its sample
    // missing.
    if (instrument_.IsSampleMissing()) {
      return FieldFormat::Text("sample: %s (missing)", instrument_.GetMissingSample().c_str());
    }
    return UIIntVarField::GetText();
  }

private:
  // A reference, so the field must not be used after the instrument it was built for is gone.
  SampleInstrument& instrument_;
};

} // namespace

InstrumentView::InstrumentView(I_ViewWindow& window, ViewContext* viewContext)
    : FieldView(window, viewContext) {}

InstrumentView::~InstrumentView() {
  // Without this the instrument would go on notifying a view that no longer exists. It reads the
  // bank through the context, so the project must outlive the view.
  Unobserve();
}

void InstrumentView::Unobserve() {
  // The bank replaces an instrument when another is cloned into its slot: the one shown is
  // then gone, and only one still in its slot is told.
  InstrumentBank* bank = GetViewContext()->project->GetInstrumentBank();
  // Only the address of shown_ is compared until the slot proves to hold it still; the old
  // instrument may already be deleted and must not be called first.
  if (shown_ != nullptr && bank->GetInstrument(shownIndex_) == shown_) {
    shown_->RemoveObserver(*this);
  }
  shown_ = nullptr;
}

Variable* InstrumentView::Find(uint32_t code) const {
  // Gives null for a code the instrument lacks. The two build methods use the result unchecked, so
  // they may name only variables that their type of instrument has.
  return shown_ != nullptr ? shown_->FindVariable(code) : nullptr;
}

void InstrumentView::BuildSampleFields() {
  // Holds because Rebuild calls this for IT_SAMPLE only. The order of insertion matters: B+A in
  // ProcessButtonMask knows the sample field by index 0 and the table field by being the last, so
  // a new field belongs between them.
  auto& instrument = static_cast<SampleInstrument&>(*shown_);
  const int x = GetAnchor().x;
  auto add = [this](UIField* field) { Insert(field); };
  auto number = [&](int y, uint32_t code, const char* format, int min, int max, int xStep,
                    int yStep) {
    add(new UIIntVarField({x, y}, *Find(code), format, min, max, xStep, yStep, 0));
  };

  // An empty pool gives no range to choose from: the field keeps its value.
  Variable& sample = *Find(SIP_SAMPLE);
  // The highest index that can be chosen: three samples give 0 to 2, and an empty pool gives -1,
  // which picks the second form below.
  const int last = SamplePool::GetInstance()->GetNameListSize() - 1;
  add(last >= 0 ? new SampleField({x, 4}, instrument, sample, 0, last)
                : new SampleField({x, 4}, instrument, sample, sample.GetInt(), sample.GetInt()));
  number(6, SIP_VOLUME, "volume: %d [%2.2X]", 0, 0xFF, 1, 10);
  number(7, SIP_PAN, "pan: %2.2X", 0, 0xFE, 1, 0x10);
  add(new UINoteVarField({x, 8}, *Find(SIP_ROOTNOTE), "root note: %s", 0, 0x7F, 1, 12));
  number(9, SIP_FINETUNE, "detune: %2.2X", 0, 0xFF, 1, 0x10);
  number(11, SIP_CRUSHVOL, "drive: %2.2X", 0, 0xFF, 1, 0x10);
  number(12, SIP_CRUSH, "crush: %d", 1, 16, 1, 4);
  number(13, SIP_DOWNSMPL, "downsample: %d", 0, 8, 1, 4);
  add(new UIStaticField({x, 15}, "flt cut/res:"));
  add(new UIIntVarField({x + 13, 15}, *Find(SIP_FILTCUTOFF), "%2.2X", 0, 0xFF, 1, 0x10, 0));
  add(new UIIntVarField({x + 16, 15}, *Find(SIP_FILTRESO), "%2.2X", 0, 0xFF, 1, 0x10, 0));
  number(16, SIP_FILTMIX, "type: %2.2X", 0, 0xFF, 1, 0x10);
  number(17, SIP_FILTMODE, "Mode: %s", 0, 2, 1, 1);
  number(18, SIP_ATTENUATE, "attenuate: %d [%2.2X]", 1, 0xFF, 1, 0x10);
  add(new UIStaticField({x, 19}, "fb tune/mix: "));
  add(new UIIntVarField({x + 13, 19}, *Find(SIP_FBTUNE), "%2.2X", 0, 0xFF, 1, 0x10, 0));
  add(new UIIntVarField({x + 16, 19}, *Find(SIP_FBMIX), "%2.2X", 0, 0xFF, 1, 0x10, 0));
  number(21, SIP_INTERPOLATION, "interpolation: %s", 0, 1, 1, 1);
  number(22, SIP_LOOPMODE, "loop mode: %s", 0, 5, 1, 1);
  number(23, SIP_SLICES, "slices: %2.2X", 1, 0xFF, 1, 0x10);
  // The last frame of the present sample limits start, loop start and loop end: 1000 frames allow
  // 0 to 999. Another sample needs the fields built again to renew this limit.
  const int lastFrame = instrument.GetSampleSize() - 1;
  add(new UIBigHexVarField({x, 24}, *Find(SIP_START), 7, "start: %7.7X", 0, lastFrame, 16, false));
  add(new UIBigHexVarField({x, 25}, *Find(SIP_LOOPSTART), 7, "loop start: %7.7X", 0, lastFrame, 16,
                           false));
  add(new UIBigHexVarField({x, 26}, *Find(SIP_END), 7, "loop end: %7.7X", 0, lastFrame, 16, false));
  number(28, SIP_TABLEAUTO, "automation: %s", 0, 1, 1, 1);
  add(new UIIntVarOffField({x, 29}, *Find(SIP_TABLE), "table: %2.2X", 0, 0x7F, 1, 0x10));
}

void InstrumentView::BuildMidiFields() {
  const int x = GetAnchor().x;
  Insert(new UIIntVarField({x, 4}, *Find(MIP_CHANNEL), "channel: %2.2d", 0, 15, 1, 4, 1));
  Insert(new UIIntVarField({x, 5}, *Find(MIP_VOLUME), "volume: %2.2X", 0, 0xFF, 1, 0x10, 0));
  Insert(new UIIntVarField({x, 6}, *Find(MIP_NOTELENGTH), "length: %2.2X", 0, 0xFF, 1, 0x10, 0));
  Insert(new UIIntVarField({x, 8}, *Find(MIP_TABLEAUTO), "automation: %s", 0, 1, 1, 1, 0));
  // Last here too, so that B+A turns the table off as it does for a sample instrument.
  Insert(new UIIntVarOffField({x, 9}, *Find(MIP_TABLE), "table: %2.2X", 0, 0x7F, 1, 0x10));
}

void InstrumentView::Rebuild() {
  // The focus points to a field that Empty is about to take out, so it is dropped first.
  ClearFocus();
  ViewContext& context = *GetViewContext();
  InstrumentBank* bank = context.project->GetInstrumentBank();
  if (context.currentInstrument < 0 || context.currentInstrument >= MAX_INSTRUMENT_COUNT) {
    context.currentInstrument = 0;
  }
  I_Instrument* instrument = bank->GetInstrument(context.currentInstrument);
  // The old instrument is let go while shown_ and shownIndex_ still describe it; both are
  // overwritten below.
  if (instrument != shown_) {
    Unobserve();
  }
  // Exactly once, also when a new instrument took the place (and the address) of the one
  // shown before.
  instrument->RemoveObserver(*this);
  instrument->AddObserver(*this);
  shown_ = instrument;
  // Kept apart from currentInstrument, which may have moved on by the time Unobserve has to find
  // the slot of the instrument shown.
  shownIndex_ = context.currentInstrument;
  Empty(false);
  if (shown_->GetType() == IT_SAMPLE) {
    BuildSampleFields();
  } else {
    BuildMidiFields();
  }
  // The focus is restored by the variable's code and not by position, since sample and MIDI
  // instruments have different fields. Fields without a variable fail the cast and are passed
  // over. Code 0 means nothing is remembered, and then, or when no field matches, the first field
  // gets the focus.
  UIField* remembered = nullptr;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    auto* field = dynamic_cast<UIIntVarField*>(node->item);
    if (field != nullptr && rememberedCode_ != 0 &&
        field->GetVariable().GetID() == rememberedCode_) {
      remembered = field;
      break;
    }
  }
  SetFocus(remembered != nullptr ? remembered : GetField(0));
  SetDirty();
}

void InstrumentView::OnFocus() {
  // A first press of A or B+L made before the view was left must not be completed by a press made
  // now.
  SetMode(MODE_NORMAL);
  Rebuild();
}

void InstrumentView::Update(Observable&, void*) {
  // Told from inside a field's own change, or on the render thread when a sample chosen
  // while the instrument played takes effect at its next note: the fields are built again
  // on the main thread, after the press or at the next drawing.
  rebuildPending_.store(true, std::memory_order_release);
}

bool InstrumentView::RebuildIfChanged() {
  // The flag is cleared before the rebuild, not after, so a notice that comes in while the fields
  // are being built sets it again and is served by the next call.
  if (!rebuildPending_.exchange(false, std::memory_order_acq_rel)) {
    return false;
  }
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  // Update can be called on the render thread, so the mixer is held off while Rebuild changes the
  // instrument's observers and replaces the fields.
  mixer->Lock();
  Rebuild();
  mixer->Unlock();
  return true;
}

void InstrumentView::OnPlayerUpdate(PlayerEvent, unsigned int) {
  if (RebuildIfChanged()) {
    // New fields may differ in number and place, so the whole view is drawn. With no change
    // pending, a player notice draws nothing here.
    DrawView();
  }
}

void InstrumentView::DrawView() {
  // Comes before anything is drawn, so that the fields shown fit the instrument as it now is.
  RebuildIfChanged();
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  char title[32];
  std::snprintf(title, sizeof(title), "Instrument %2.2X",
                static_cast<unsigned>(GetViewContext()->currentInstrument));
  DrawString(0, 0, title, TextStyle{});
  DrawFields();
  DrawMap();
}

Variable* InstrumentView::FocusedVariable() const {
  // Null both without a focus and for a focused field that holds no integer variable.
  auto* field = dynamic_cast<UIIntVarField*>(GetFocus());
  return field != nullptr ? &field->GetVariable() : nullptr;
}

uint32_t InstrumentView::FocusedCode() const {
  Variable* variable = FocusedVariable();
  // 0 stands for no variable, which is why Rebuild and ProcessButtonMask do not treat it as a code
  // to remember.
  return variable != nullptr ? variable->GetID() : 0;
}

void InstrumentView::StepInstrument(int delta) {
  ViewContext& context = *GetViewContext();
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again: from 0, a step of -1 gives -1, then the count less 1, the last instrument.
  context.currentInstrument =
      ((context.currentInstrument + delta) % MAX_INSTRUMENT_COUNT + MAX_INSTRUMENT_COUNT) %
      MAX_INSTRUMENT_COUNT;
  Rebuild();
}

void InstrumentView::OpenImport() {
  Path library(SamplePool::GetInstance()->GetSampleLibPath());
  // Looked at before the dialog is made, so a missing library folder is told in a message and no
  // empty list opens.
  if (library.IsDirectory()) {
    DoModal(std::make_unique<ImportSampleDialog>(*this));
  } else {
    DoModal(std::make_unique<MessageBox>(*this, "Can't access the samplelib", MBBF_OK));
  }
}

void InstrumentView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  // shown_ is null until the first Rebuild, and everything below relies on it.
  if (!pressed || shown_ == nullptr) {
    return;
  }
  // A notice may have come since the last drawing; the focus must be read from fields that fit the
  // instrument.
  RebuildIfChanged();
  using EditKeys::Has;
  // Read before FieldView handles the press, as that may move the focus. The chords below go by
  // the field on which the press began.
  const uint32_t focused = FocusedCode();

  // The second A ends here and does not reach FieldView. With no table left to give, the field
  // keeps its value.
  if (GetMode() == MODE_A_PENDING && mask == BUTTON_A) {
    SetMode(MODE_NORMAL);
    if (focused == SIP_TABLE) {
      const unsigned short table = TableHolder::GetInstance()->GetNext();
      if (table != NO_MORE_TABLE) {
        FocusedVariable()->SetInt(table);
      }
    } else if (focused == SIP_SAMPLE) {
      OpenImport();
    }
    SetDirty();
    return;
  }
  if (GetMode() == MODE_CLONE_PENDING) {
    SetMode(MODE_NORMAL);
    if (Has(mask, BUTTON_L | BUTTON_A) && focused == SIP_TABLE) {
      const int table = FocusedVariable()->GetInt();
      if (table < 0) {
        // No table to clone: the press ends here.
        SetDirty();
        return;
      }
      // A number past the last table cannot be cloned and leaves the field as it was.
      if (table < TABLE_COUNT) {
        const unsigned short copy = TableHolder::GetInstance()->Clone(table);
        if (copy != NO_MORE_TABLE) {
          FocusedVariable()->SetInt(copy);
        }
      }
      SetDirty();
    }
    // Without this, B+L+A would go on as B+A and turn off the table just cloned, and B+L would
    // wait for a clone again. What remains, such as B, is handled as an ordinary press.
    mask = static_cast<ButtonMask>(mask & ~(BUTTON_L | BUTTON_A));
  } else {
    SetMode(MODE_NORMAL);
  }

  FieldView::ProcessButtonMask(mask, pressed);
  // FieldView may have changed a value that alters the fields, as choosing a sample does. They are
  // renewed here, before the focus is used again.
  RebuildIfChanged();

  Player* player = Player::GetInstance();
  const ViewContext& context = *GetViewContext();
  if ((mask & BUTTON_B) == 0) {
    // Only these two fields act on a second A. The mode is set after the reset above, so it lasts
    // until the next press.
    if (mask == BUTTON_A && (focused == SIP_SAMPLE || focused == SIP_TABLE)) {
      SetMode(MODE_A_PENDING);
    }
    if ((mask & BUTTON_START) != 0 && (mask & BUTTON_R) == 0) {
      player->OnStartButton(Player::PM_PHRASE, context.StartPoint(), false);
    }
    if ((mask & BUTTON_R) != 0) {
      if (Has(mask, BUTTON_R | BUTTON_LEFT)) {
        SwitchView(VIEW_PHRASE);
      } else if (Has(mask, BUTTON_R | BUTTON_DOWN)) {
        const int table = shown_->GetTable();
        // Takes the instrument's table along to the table view. An instrument without one leaves
        // the table shown there last.
        if (table >= 0 && table < TABLE_COUNT) {
          GetViewContext()->currentTable = table;
        }
        SwitchView(VIEW_TABLE2);
      } else if (Has(mask, BUTTON_R | BUTTON_START)) {
        player->OnStartButton(Player::PM_PHRASE, context.StartPoint(), true);
      }
    }
  } else {
    // The first match wins, so B+A with a direction held changes the instrument and clears
    // nothing.
    if (Has(mask, BUTTON_B | BUTTON_LEFT)) {
      StepInstrument(-1);
    } else if (Has(mask, BUTTON_B | BUTTON_RIGHT)) {
      StepInstrument(1);
    } else if (Has(mask, BUTTON_B | BUTTON_DOWN)) {
      StepInstrument(-16);
    } else if (Has(mask, BUTTON_B | BUTTON_UP)) {
      StepInstrument(16);
    } else if (Has(mask, BUTTON_B | BUTTON_A)) {
      // The type is tested too because index 0 is the channel field on a MIDI instrument, which
      // must not be purged.
      if (shown_->GetType() == IT_SAMPLE && GetFocusIndex() == 0) {
        shown_->Purge();
        // Purging changes the instrument outside its fields, so they are built again at once with
        // the new values and limits.
        Rebuild();
      } else if (GetFocus() != nullptr && GetFocus() == GetField(Size() - 1)) {
        FocusedVariable()->SetInt(kTableOff);
      }
    } else if (Has(mask, BUTTON_B | BUTTON_L)) {
      // Arms the clone for the next press, where L+A on the table field completes it.
      SetMode(MODE_CLONE_PENDING);
    }
    SetDirty();
  }
  // Taken last, after moves of the focus and rebuilds. Stepping to another instrument thus returns
  // to the same variable where it exists: from volume, B+RIGHT lands on volume again. A focus
  // without a variable leaves the earlier code in place.
  if (FocusedCode() != 0) {
    rememberedCode_ = FocusedCode();
  }
}
