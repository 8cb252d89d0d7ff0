// Drive selection: loading the command module of the recorder's model, and releasing it.
#include <string>

#include "dwdrive.h"
#include "layer_state.h"

namespace dwdrive {

LayerState& Layer() {
  static LayerState layer;
  return layer;
}

void* ModuleEntry(const char* name) {
  const LayerState& layer = Layer();
  return layer.module ? layer.module->Symbol(name) : nullptr;
}

namespace {

// Module file names by model; the model-2 module is not part of this suite.
const char* ModuleNameOf(std::uint8_t model) {
  switch (model) {
    case CDR_MODEL_1:
      return "KX710032";
    case CDR_MODEL_MMC:
      return "DWMMC32";
    default:
      return "KX720032";
  }
}

using SelectEntry = uint32_t (*)(uint8_t, uint8_t, uint8_t);

}  // namespace
}  // namespace dwdrive

using namespace dwdrive;

extern "C" {

uint32_t ctrlSelDrive(uint32_t driveId, CDR_MODULE* module) {
  LayerState& layer = Layer();
  if (layer.marker != kInitialisedMarker) return CDR_NOT_INITIALISED;
  if (!layer.scanDone) return CDR_NO_DRIVE;
  const auto adapter = static_cast<uint8_t>(driveId >> 24);
  const auto target = static_cast<uint8_t>(driveId >> 16);
  const auto lun = static_cast<uint8_t>(driveId >> 8);
  uint8_t model = CDR_MODEL_UNKNOWN;
  char productId[16] = {};
  if (GetProductID(adapter, target, lun, &model, productId) != CDR_OK) return CDR_NO_DRIVE;

  // Released even when the new drive uses the same module, so that the module starts fresh.
  layer.module.reset();
  layer.module =
      dwhost::Module::Load(ModuleNameOf(model), reinterpret_cast<const void*>(&ctrlSelDrive));
  if (module) *module = layer.module.get();
  if (!layer.module) return CDR_NO_DRIVE;
  auto select = reinterpret_cast<SelectEntry>(layer.module->Symbol("cdrSelDrive"));
  if (!select) return CDR_NO_DRIVE;
  select(adapter, target, lun);
  return CDR_OK;
}

uint32_t ctrlClose(void) {
  LayerState& layer = Layer();
  if (layer.marker != kInitialisedMarker) return CDR_NOT_INITIALISED;
  layer.marker = kUninitialisedMarker;
  layer.module.reset();
  return CDR_OK;
}

}  // extern "C"
