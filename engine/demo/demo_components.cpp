/*
 * Spins and tints an object from one running clock, logs the quit notice, and registers the demo
 * types.
 */
#include "engine/demo/demo_components.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace tf {

void DemoSpinner::Update() {
    _elapsed += Time::DeltaTime();
    // The phase wraps each second, so the curve and the gradient repeat: 2.25 s elapsed samples
    // both at 0.25.
    const float phase = std::fmod(_elapsed, 1.0f);
    const float speed = (Settings ? Settings->SpinSpeed : 90.0f) * SpeedOverTime.Evaluate(phase);
    transform()->Rotate({0, 0, speed * Time::DeltaTime()});
    _color = Colors.Evaluate(phase) * (Settings ? Settings->Tint : Color::White());
}

void QuitLogger::OnApplicationQuit() { Log::Info("Quit notice received by " + name()); }

TF_REGISTER_ASSET(DemoSettings);
TF_REGISTER_COMPONENT(QuitLogger);
TF_REGISTER_COMPONENT(DemoSpinner);

}  // namespace tf
