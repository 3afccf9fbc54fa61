/*
 * Implements the drawable components and the camera, with the decoders that turn JSON into their
 * curves, gradients, materials and modules. In Draw, a renderer typically multiplies its own
 * colour, the tint that animations write and the `_Color` of its property block or first material,
 * then hands the result to the Painter. Particle systems and trails also advance once per frame,
 * in Update and LateUpdate. Cameras enter a shared list when constructed, which Camera::main
 * checks before it falls back to a search in scene order.
 */
#include "engine/render/components.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"

namespace tf {

// ---- codecs ----

bool FieldCodec<MinMaxCurve>::Decode(MinMaxCurve& out, const Json& v, FieldContext& c) {
    // A plain number becomes a constant curve.
    if (v.is_number()) {
        float f = 0;
        if (!FieldCodec<float>::Decode(f, v, c)) return false;
        out = MinMaxCurve(f);
        return true;
    }
    // The element types are checked first, so that other arrays reach the error at the end, which
    // names the accepted forms.
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        Vec2 range;
        if (!FieldCodec<Vec2>::Decode(range, v, c)) return false;
        out = MinMaxCurve::Between(range.x, range.y);
        return true;
    }
    if (v.is_object()) {
        float mult = 1;
        if (v.contains("multiplier")) {
            auto s = c.Member("multiplier");
            if (!FieldCodec<float>::Decode(mult, v["multiplier"], c)) return false;
        }
        // "curve" wins when "min" and "max" are given as well; those are then not read. The
        // multiplier applies to the curve forms alone, and an object holding nothing else is an
        // error.
        if (v.contains("curve")) {
            AnimationCurve curve;
            auto s = c.Member("curve");
            if (!FieldCodec<AnimationCurve>::Decode(curve, v["curve"], c)) return false;
            out = MinMaxCurve::FromCurve(std::move(curve), mult);
            return true;
        }
        if (v.contains("min") && v.contains("max")) {
            AnimationCurve a, b;
            bool ok = true;
            {
                // Both curves are decoded even if the first fails, so one load reports the
                // mistakes in both. The block ends `s` before the next Member call.
                auto s = c.Member("min");
                ok &= FieldCodec<AnimationCurve>::Decode(a, v["min"], c);
            }
            {
                auto s = c.Member("max");
                ok &= FieldCodec<AnimationCurve>::Decode(b, v["max"], c);
            }
            if (!ok) return false;
            out = MinMaxCurve::BetweenCurves(std::move(a), std::move(b), mult);
            return true;
        }
    }
    c.Error("expected a number, [min, max], {\"curve\": ...} or {\"min\": curve, \"max\": curve}");
    return false;
}

bool FieldCodec<MinMaxGradient>::Decode(MinMaxGradient& out, const Json& v, FieldContext& c) {
    if (v.is_object() && v.contains("gradient")) {
        Gradient g;
        auto s = c.Member("gradient");
        if (!FieldCodec<Gradient>::Decode(g, v["gradient"], c)) return false;
        out = MinMaxGradient(std::move(g));
        return true;
    }
    if (v.is_object() && v.contains("min") && v.contains("max")) {
        // Two colours, or two gradients.
        std::vector<LoadError> scratch;
        // Colours are tried first against a scratch error list, so a failed guess leaves no
        // message with the caller. Unless both ends decode as colours, both are read as gradients,
        // and those errors are reported.
        FieldContext quiet(c.file, &scratch);
        Color a, b;
        if (FieldCodec<Color>::Decode(a, v["min"], quiet) && FieldCodec<Color>::Decode(b, v["max"], quiet)) {
            out = MinMaxGradient(a, b);
            return true;
        }
        Gradient ga, gb;
        bool ok = true;
        {
            auto s = c.Member("min");
            ok &= FieldCodec<Gradient>::Decode(ga, v["min"], c);
        }
        {
            auto s = c.Member("max");
            ok &= FieldCodec<Gradient>::Decode(gb, v["max"], c);
        }
        if (!ok) return false;
        out = MinMaxGradient(std::move(ga), std::move(gb));
        return true;
    }
    // Everything else is taken as one plain colour, including an object that has just one of "min"
    // and "max", so its errors come from the colour decoder.
    Color col;
    if (!FieldCodec<Color>::Decode(col, v, c)) return false;
    out = MinMaxGradient(col);
    return true;
}

// Keys other than "name" and "floats" are stored as colours under their own name, so content can
// use property names this code does not list. A bad entry does not stop the rest: good values are
// kept in `out`, each error is reported, and the result is false.
bool FieldCodec<Material>::Decode(Material& out, const Json& v, FieldContext& c) {
    if (!v.is_object()) {
        c.Error("expected an object");
        return false;
    }
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        auto s = c.Member(it.key());
        if (it.key() == "name") {
            ok &= FieldCodec<std::string>::Decode(out.name, it.value(), c);
        } else if (it.key() == "floats") {
            if (!it.value().is_object()) {
                c.Error("expected an object of numbers");
                ok = false;
                continue;
            }
            for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                auto s2 = c.Member(f.key());
                float x = 0;
                if (FieldCodec<float>::Decode(x, f.value(), c)) out.floats[f.key()] = x;
                else ok = false;
            }
        } else {
            Color col;
            if (FieldCodec<Color>::Decode(col, it.value(), c)) out.colors[it.key()] = col;
            else ok = false;
        }
    }
    return ok;
}

// ---- materials ----

Color Material::GetColor(const std::string& n) const {
    auto it = colors.find(n);
    // A missing colour gets the value that changes nothing: white where colours are multiplied,
    // black for emission, which is added.
    return it == colors.end() ? (n == "_EmissionColor" ? Color::Black() : Color::White()) : it->second;
}
float Material::GetFloat(const std::string& n) const {
    auto it = floats.find(n);
    return it == floats.end() ? 0.0f : it->second;
}
Color MaterialPropertyBlock::GetColor(const std::string& n) const {
    auto it = _colors.find(n);
    // A missing entry gives Clear here, not the neutral default of a material, which is why
    // EffectiveColor asks HasColor first.
    return it == _colors.end() ? Color::Clear() : it->second;
}
float MaterialPropertyBlock::GetFloat(const std::string& n) const {
    auto it = _floats.find(n);
    return it == _floats.end() ? 0.0f : it->second;
}

const std::vector<std::string>& SortingLayers() {
    // The position in this list is the layer's value, so Background is 0 and UI is 4.
    static const std::vector<std::string> layers = {"Background", "Default", "Foreground", "Effects", "UI"};
    return layers;
}
int SortingLayerValue(const std::string& name) {
    const auto& l = SortingLayers();
    auto it = std::find(l.begin(), l.end(), name);
    // Unknown names get 1, the index of "Default"; a change to the order of the list has to change
    // this number too.
    return static_cast<int>(it == l.end() ? 1 : it - l.begin());
}

// ---- renderer ----

void Renderer::Fields(FieldList<Renderer>& f) {
    f.Add("sortingLayerName", &Renderer::sortingLayerName);
    f.Add("sortingOrder", &Renderer::sortingOrder);
    f.Add("Materials", &Renderer::Materials);
}

Color Renderer::EffectiveColor(const std::string& n) const {
    // The property block overrides the material, so one object can differ without a change to its
    // material. Of several materials only the first counts, and with none the defaults match those
    // of Material::GetColor.
    if (_block.HasColor(n)) return _block.GetColor(n);
    if (!Materials.empty()) return Materials.front().GetColor(n);
    return n == "_EmissionColor" ? Color::Black() : Color::White();
}
float Renderer::EffectiveFloat(const std::string& n) const {
    if (_block.HasFloat(n)) return _block.GetFloat(n);
    return Materials.empty() ? 0.0f : Materials.front().GetFloat(n);
}
Color Renderer::Glowing(const Color& c) const {
    const float g = std::clamp(EffectiveFloat("_Glow"), 0.0f, 1.0f);
    if (g <= 0) return c;
    // Moves each channel towards white by the share g and leaves alpha alone: with g = 0.5, a
    // channel of 0.2 becomes 0.2 + 0.8 * 0.5 = 0.6.
    return {c.r + (1 - c.r) * g, c.g + (1 - c.g) * g, c.b + (1 - c.b) * g, c.a};
}
float Renderer::SortDepth() const { return transform() ? transform()->position().z : 0.0f; }

void SpriteRenderer::Fields(FieldList<SpriteRenderer>& f) {
    f.Inherit<Renderer>();
    f.Add("sprite", &SpriteRenderer::sprite);
    f.Add("color", &SpriteRenderer::color);
    f.Add("flipX", &SpriteRenderer::flipX);
    f.Add("flipY", &SpriteRenderer::flipY);
    f.Add("size", &SpriteRenderer::size);
}

void SpriteRenderer::Draw(Painter& painter) {
    if (sprite.empty()) return;
    Color c = Glowing(color * tint * EffectiveColor("_Color"));
    const Mat4& model = transform()->localToWorldMatrix();
    // The file name decides the path taken: a name ending in ".json" is drawn as a shape, and
    // anything else is loaded as a texture.
    const bool shape = sprite.size() > 5 && sprite.compare(sprite.size() - 5, 5, ".json") == 0;
    if (shape) {
        Mat4 m = model;
        Vec3 flip{flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 1.0f};
        // For a shape, size is a factor on its own dimensions, while for a texture it is the drawn
        // size itself. If either axis is not positive, the shape keeps its own scale.
        if (size.x > 0 && size.y > 0) flip *= Vec3(size, 1);
        // glm::scale multiplies on the right, so flip and size act in the object's local space,
        // before its rotation.
        m = glm::scale(m, flip);
        painter.DrawShape(painter.Shape(ContentFile(sprite)), m, c);
        return;
    }
    SpriteDraw d;
    d.texture = painter.Texture(ContentFile(sprite));
    d.size = size;
    if (!(d.size.x > 0 && d.size.y > 0)) {
        int w = 0, h = 0;
        painter.Backend().TextureSize(d.texture, w, h);
        // Without a usable size, 100 pixels make one unit: a 256 by 128 texture is drawn 2.56 by
        // 1.28 units large.
        d.size = Vec2(static_cast<float>(w), static_cast<float>(h)) / 100.0f;
    }
    d.model = model;
    d.color = c;
    d.flipX = flipX;
    d.flipY = flipY;
    d.blend = blend;
    painter.DrawSprite(d);
}

void MeshRenderer::Fields(FieldList<MeshRenderer>& f) {
    f.Inherit<Renderer>();
    f.Add("mesh", &MeshRenderer::mesh);
}

void MeshRenderer::Draw(Painter& painter) {
    if (mesh.empty()) return;
    Color base = EffectiveColor("_Color") * tint;
    // Being added, emission shows even on a black base, where a product would stay black. The sum
    // is capped at 1, so 0.7 with 0.5 gives 1, and alpha comes from the base alone.
    Color e = EffectiveColor("_EmissionColor");
    // Emission lights the surface up on top of its colour.
    Color c = Glowing(
        {std::min(1.0f, base.r + e.r), std::min(1.0f, base.g + e.g), std::min(1.0f, base.b + e.b), base.a});
    painter.DrawShape(painter.Shape(ContentFile(mesh)), transform()->localToWorldMatrix(), c);
}

void LineRenderer::Fields(FieldList<LineRenderer>& f) {
    f.Inherit<Renderer>();
    f.Add("positions", &LineRenderer::positions);
    f.Add("loop", &LineRenderer::loop);
    f.Add("useWorldSpace", &LineRenderer::useWorldSpace);
    f.Add("startWidth", &LineRenderer::startWidth);
    f.Add("endWidth", &LineRenderer::endWidth);
    f.Add("widthMultiplier", &LineRenderer::widthMultiplier);
    f.Add("startColor", &LineRenderer::startColor);
    f.Add("endColor", &LineRenderer::endColor);
}

void LineRenderer::Draw(Painter& painter) {
    // A line needs two points; this also keeps n - 1 below from being zero.
    if (positions.size() < 2) return;
    const CameraView& view = painter.View();
    std::vector<Vec2> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i) {
        // Local positions follow the object's transform; with useWorldSpace they are used as they
        // stand and moving the object has no effect.
        Vec3 w = useWorldSpace ? positions[i] : transform()->TransformPoint(positions[i]);
        Vec3 s;
        // One point that cannot be projected drops the whole line for this frame, not just the
        // segments that touch it.
        if (!view.WorldToScreen(w, s)) return;
        // Width and colour follow the point's index, not the distance along the line: of five
        // points, the third is at t = 0.5 however long the segments are.
        float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        pts.push_back(Vec2(s));
        // Widths are in world units and are turned into pixels at each point's own depth, so under
        // perspective the far end can come out thinner.
        widths.push_back(Lerp(startWidth, endWidth, t) * widthMultiplier * view.PixelsPerUnit(s.z));
        colors.push_back(Lerp(startColor, endColor, t) * tint * EffectiveColor("_Color"));
    }
    // Segment by segment keeps the varying width and colour; joins are covered by round caps.
    ColorMesh mesh;
    // A loop has one more segment, from the last point back to the first, which the modulo below
    // provides. Width and colour return from their end values to their start values within that
    // one segment.
    const size_t segs = loop ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        size_t j = (i + 1) % n;
        const Vec2 seg[2] = {pts[i], pts[j]};
        // Marks where this segment's vertices begin, so the recolouring below leaves earlier
        // segments and caps alone.
        size_t before = mesh.positions.size();
        // Each segment has a single width, the mean of its two ends: 4 and 8 pixels give 6. More
        // points therefore make a smoother taper.
        StrokePolyline(seg, false, 0.5f * (widths[i] + widths[j]), colors[i], mesh);
        for (size_t k = before; k < mesh.positions.size(); ++k) {
            // The stroke is built in the first point's colour; each of its vertices then takes the
            // colour of the nearer end, which makes the colour run along the segment.
            bool atJ = glm::distance(mesh.positions[k], pts[j]) < glm::distance(mesh.positions[k], pts[i]);
            mesh.colors[k] = atJ ? colors[j] : colors[i];
        }
        // The circle goes on the far end of each segment, so each inner joint is covered once and
        // the first point of an open line gets none.
        FillConvex(CirclePoints(pts[j], widths[j] * 0.5f, 12), colors[j], mesh);
    }
    painter.DrawScreenMesh(mesh, Vec2(0));
}

// ---- particles ----

namespace {
void MainFields(FieldList<ParticleSimulation::MainModule>& f) {
    using M = ParticleSimulation::MainModule;
    f.Add("duration", &M::duration);
    f.Add("loop", &M::loop);
    f.Add("startDelay", &M::startDelay);
    f.Add("startLifetime", &M::startLifetime);
    f.Add("startSpeed", &M::startSpeed);
    f.Add("startSize", &M::startSize);
    f.Add("startColor", &M::startColor);
    f.Add("startSizeMultiplier", &M::startSizeMultiplier);
    f.Add("gravityModifier", &M::gravityModifier);
    f.Add("simulationSpace", &M::simulationSpace);
    f.Add("maxParticles", &M::maxParticles);
    f.Add("playOnAwake", &M::playOnAwake);
}
}  // namespace

TF_ENUM_NAMES(SimulationSpace, {"Local", SimulationSpace::Local}, {"World", SimulationSpace::World})
TF_ENUM_NAMES(ParticleSimulation::ShapeType, {"Cone", ParticleSimulation::ShapeType::Cone},
              {"Circle", ParticleSimulation::ShapeType::Circle}, {"Edge", ParticleSimulation::ShapeType::Edge})
TF_ENUM_NAMES(ParticleSimulation::RenderMode, {"Billboard", ParticleSimulation::RenderMode::Billboard},
              {"Stretch", ParticleSimulation::RenderMode::Stretch})
TF_ENUM_NAMES(BlendMode, {"Alpha", BlendMode::Alpha}, {"Additive", BlendMode::Additive})

void ParticleSystem::Fields(FieldList<ParticleSystem>& f) {
    f.Inherit<Renderer>();
    f.Add("texture", &ParticleSystem::texture);
    f.Add("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed);
    f.AddCustom("main", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        // A module has its own field list, built on each call together with the map from name to
        // position that DecodeObject takes. The shape, over-lifetime and renderer modules below
        // follow the same pattern. A new module field has to be added to its list before content
        // can set it.
        FieldList<MainModule> list;
        MainFields(list);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < list.fields.size(); ++i) idx[list.fields[i].name] = i;
        return detail::DecodeObject(list.fields, idx, &ps.main, v, c, {});
    });
    // Read key by key instead of through a field list. Bursts use content names that differ from
    // the struct's: "cycles" fills cycleCount and "interval" fills repeatInterval.
    f.AddCustom("emission", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        bool ok = true;
        if (!v.is_object()) {
            c.Error("expected an object");
            return false;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto s = c.Member(it.key());
            if (it.key() == "enabled") ok &= FieldCodec<bool>::Decode(ps.emission.enabled, *it, c);
            else if (it.key() == "rateOverTime") ok &= FieldCodec<MinMaxCurve>::Decode(ps.emission.rateOverTime, *it, c);
            else if (it.key() == "bursts") {
                // Cleared first, so a list in content replaces earlier bursts instead of adding to
                // them. A value that is not a list leaves no bursts and is reported.
                ps.emission.bursts.clear();
                if (!it->is_array()) {
                    c.Error("expected a list of bursts");
                    ok = false;
                    continue;
                }
                for (size_t i = 0; i < it->size(); ++i) {
                    auto si = c.Index(i);
                    const Json& b = (*it)[i];
                    ParticleBurst burst;
                    if (!b.is_object()) {
                        c.Error("expected {\"time\", \"count\", \"cycles\", \"interval\", \"probability\"}");
                        ok = false;
                        // A malformed burst is skipped and the others still load, but the decoder
                        // as a whole returns false.
                        continue;
                    }
                    // A missing key takes the default given beside it, so {"count": 20} is one
                    // cycle at time 0 with probability 1.
                    burst.time = b.value("time", 0.0f);
                    if (b.contains("count")) ok &= FieldCodec<MinMaxCurve>::Decode(burst.count, b["count"], c);
                    burst.cycleCount = b.value("cycles", 1);
                    burst.repeatInterval = b.value("interval", 0.01f);
                    burst.probability = b.value("probability", 1.0f);
                    ps.emission.bursts.push_back(burst);
                }
            } else {
                // Unlike in a material, an unknown key is an error here, so a misspelt name is
                // reported.
                c.Error("unknown field");
                ok = false;
            }
        }
        return ok;
    });
    f.AddCustom("shape", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        FieldList<ShapeModule> l;
        l.Add("enabled", &ShapeModule::enabled);
        l.Add("shapeType", &ShapeModule::shapeType);
        l.Add("angle", &ShapeModule::angle);
        l.Add("radius", &ShapeModule::radius);
        l.Add("radiusThickness", &ShapeModule::radiusThickness);
        l.Add("arc", &ShapeModule::arc);
        l.Add("position", &ShapeModule::position);
        l.Add("rotation", &ShapeModule::rotation);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < l.fields.size(); ++i) idx[l.fields[i].name] = i;
        return detail::DecodeObject(l.fields, idx, &ps.shape, v, c, {});
    });
    f.AddCustom("velocityOverLifetime", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        using M = VelocityOverLifetimeModule;
        FieldList<M> l;
        l.Add("enabled", &M::enabled);
        l.Add("x", &M::x);
        l.Add("y", &M::y);
        l.Add("z", &M::z);
        l.Add("xMultiplier", &M::xMultiplier);
        l.Add("yMultiplier", &M::yMultiplier);
        l.Add("zMultiplier", &M::zMultiplier);
        l.Add("space", &M::space);
        l.Add("speedModifier", &M::speedModifier);
        l.Add("speedModifierMultiplier", &M::speedModifierMultiplier);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < l.fields.size(); ++i) idx[l.fields[i].name] = i;
        return detail::DecodeObject(l.fields, idx, &ps.velocityOverLifetime, v, c, {});
    });
    f.AddCustom("colorOverLifetime", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        FieldList<ColorOverLifetimeModule> l;
        l.Add("enabled", &ColorOverLifetimeModule::enabled);
        l.Add("color", &ColorOverLifetimeModule::color);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < l.fields.size(); ++i) idx[l.fields[i].name] = i;
        return detail::DecodeObject(l.fields, idx, &ps.colorOverLifetime, v, c, {});
    });
    f.AddCustom("sizeOverLifetime", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        FieldList<SizeOverLifetimeModule> l;
        l.Add("enabled", &SizeOverLifetimeModule::enabled);
        l.Add("size", &SizeOverLifetimeModule::size);
        l.Add("sizeMultiplier", &SizeOverLifetimeModule::sizeMultiplier);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < l.fields.size(); ++i) idx[l.fields[i].name] = i;
        return detail::DecodeObject(l.fields, idx, &ps.sizeOverLifetime, v, c, {});
    });
    f.AddCustom("renderer", [](ParticleSystem& ps, const Json& v, FieldContext& c) {
        FieldList<RendererModule> l;
        l.Add("renderMode", &RendererModule::renderMode);
        l.Add("lengthScale", &RendererModule::lengthScale);
        l.Add("velocityScale", &RendererModule::velocityScale);
        l.Add("blend", &RendererModule::blend);
        std::unordered_map<std::string, size_t> idx;
        for (size_t i = 0; i < l.fields.size(); ++i) idx[l.fields[i].name] = i;
        return detail::DecodeObject(l.fields, idx, &ps.renderer, v, c, {});
    });
}

// The emitter's world position, rotation and scale, read anew by each Update, so the simulation is
// told where a moving object is now.
EmitterPose ParticleSystem::Pose() const {
    Transform* t = transform();
    return EmitterPose{t->position(), t->rotation(), t->lossyScale()};
}

void ParticleSystem::Awake() {
    if (useAutoRandomSeed) {
        // Seeded from the run's seed and the object's name, so headless runs repeat.
        // Seeded from the run's seed, the object's name and the order of creation, so runs repeat.
        static uint32_t created = 0;
        // Without a running Runtime the run's seed counts as 0.
        uint32_t h = static_cast<uint32_t>(Runtime::Current() ? Runtime::Current()->config().seed : 0) * 2654435761u;
        for (unsigned char ch : name()) h = (h ^ ch) * 16777619u;
        // The counter gives two systems of the same name different seeds. It runs for the life of
        // the process, so loading a scene a second time gives its systems other seeds than the
        // first time. Systems with useAutoRandomSeed off do not advance it.
        SetSeed(h ^ (++created * 0x9E3779B9u));
    }
}

void ParticleSystem::OnEnable() {
    // The flag is set only when the system is started here, so enabling it again does not restart
    // it, while turning playOnAwake on later still takes effect at the next enable.
    if (main.playOnAwake && !_playedOnAwake) {
        _playedOnAwake = true;
        Play();
    }
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime(), Pose()); }

void ParticleSystem::Draw(Painter& painter) {
    // The id is fetched at draw time because texture ids belong to a back-end, which is reached
    // through the painter.
    if (!texture.empty()) renderer.texture = painter.Texture(ContentFile(texture));
    painter.DrawParticles(*this, tint * EffectiveColor("_Color"));
}

void TrailRenderer::Fields(FieldList<TrailRenderer>& f) {
    f.Inherit<Renderer>();
    f.Add("time", &TrailRenderer::time);
    f.Add("minVertexDistance", &TrailRenderer::minVertexDistance);
    f.Add("widthCurve", &TrailRenderer::widthCurve);
    f.Add("widthMultiplier", &TrailRenderer::widthMultiplier);
    f.Add("colorGradient", &TrailRenderer::colorGradient);
    f.Add("emitting", &TrailRenderer::emitting);
}
// A step of zero time hands over the position at enabling; after that, LateUpdate passes one
// position per frame.
void TrailRenderer::OnEnable() { Advance(0, transform()->position()); }
void TrailRenderer::LateUpdate() { Advance(Time::DeltaTime(), transform()->position()); }
void TrailRenderer::Draw(Painter& painter) { painter.DrawTrail(*this, tint * EffectiveColor("_Color")); }

void Light2D::Fields(FieldList<Light2D>& f) {
    f.Inherit<Renderer>();
    f.Add("color", &Light2D::color);
    f.Add("intensity", &Light2D::intensity);
    f.Add("range", &Light2D::range);
}
void Light2D::Draw(Painter& painter) {
    const Color c = color * tint * EffectiveColor("_Color");
    // Only the position is taken from the transform, so scaling the object does not change the
    // light's range.
    painter.DrawLight(transform()->position(), Light2DParams{c, intensity, range});
}

// ---- camera ----

void Camera::Fields(FieldList<Camera>& f) {
    f.Add("orthographic", &Camera::orthographic);
    f.Add("fieldOfView", &Camera::fieldOfView);
    f.Add("orthographicSize", &Camera::orthographicSize);
    f.Add("nearClipPlane", &Camera::nearClipPlane);
    f.Add("farClipPlane", &Camera::farClipPlane);
    f.Add("backgroundColor", &Camera::backgroundColor);
    f.Add("depth", &Camera::depth);
}

namespace {
// Every camera that exists, so that finding the main one needs no walk over the scenes' objects.
std::vector<Camera*>& AllCameras() {
    // Holds raw pointers in order of construction. The constructor and destructor of Camera keep
    // them valid, and disabled cameras are in the list too, so each search has to filter with
    // Findable.
    static std::vector<Camera*> cameras;
    return cameras;
}
// What a search of the loaded scenes for enabled cameras would find.
bool Findable(const Camera* c, const Runtime* rt) {
    const GameObject* go = c->gameObject();
    if (!go || c->IsDestroying() || !c->Enabled() || go->IsDestroying() || !go->activeInHierarchy()) return false;
    const Scene* s = go->scene();
    // This has to agree with what FindObjectsOfType covers; otherwise main() would choose by one
    // rule with a single camera and by another with several.
    return s && (s == rt->ActiveScene() || s == rt->PersistentScene());
}
}  // namespace

Camera::Camera() { AllCameras().push_back(this); }
Camera::~Camera() { std::erase(AllCameras(), this); }

Camera* Camera::main() {
    const Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    // One candidate, or one tagged candidate, is the answer whatever the scenes' order.
    Camera *only = nullptr, *tagged = nullptr;
    int candidates = 0, taggedCount = 0;
    for (Camera* c : AllCameras()) {
        if (!Findable(c, rt)) continue;
        ++candidates;
        only = c;
        if (c->CompareTag("MainCamera")) {
            ++taggedCount;
            tagged = c;
        }
    }
    // A single tagged camera wins over any number of untagged ones. With two tagged, the choice
    // depends on scene order, which the list does not know.
    if (taggedCount == 1) return tagged;
    // No camera is tagged if there is at most one candidate here, so the answer is that one, or
    // null when there is none.
    if (candidates <= 1) return only;
    // Several: the scenes' order decides.
    Camera* first = nullptr;
    // Scene order decides here: the first tagged camera, or else the first camera found.
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

CameraView Camera::View(int width, int height) const {
    // The view is a snapshot of the camera's settings and transform, so it has to be fetched again
    // after the camera moves.
    CameraParams p;
    p.orthographic = orthographic;
    p.fieldOfView = fieldOfView;
    p.orthographicSize = orthographicSize;
    p.nearClip = nearClipPlane;
    p.farClip = farClipPlane;
    p.position = transform()->position();
    p.rotation = transform()->rotation();
    return CameraView(p, width, height);
}
// Uses the current screen size, so the conversions below follow a resize.
CameraView Camera::View() const { return View(Screen::Width(), Screen::Height()); }
Vec3 Camera::WorldToScreenPoint(const Vec3& w) const {
    // Screen points count y from the bottom, as touch positions do.
    Vec3 s = View().WorldToScreen(w);
    // On a screen 720 pixels high, a point 100 pixels from the top is returned with y = 620. z
    // passes through unchanged, ready for ScreenToWorldPoint.
    return {s.x, static_cast<float>(Screen::Height()) - s.y, s.z};
}
Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    // Undoes the flip of WorldToScreenPoint, so y = 620 becomes 100 again on a 720-pixel screen.
    // s.z sets the depth of the resulting point.
    return View().ScreenToWorld({s.x, static_cast<float>(Screen::Height()) - s.y}, s.z);
}
float Camera::aspect() const { return Screen::Aspect(); }

// Renderer has no entry here; its fields reach content through the Inherit call in each subclass.
TF_REGISTER_COMPONENT(SpriteRenderer);
TF_REGISTER_COMPONENT(MeshRenderer);
TF_REGISTER_COMPONENT(LineRenderer);
TF_REGISTER_COMPONENT(ParticleSystem);
TF_REGISTER_COMPONENT(TrailRenderer);
TF_REGISTER_COMPONENT(Light2D);
TF_REGISTER_COMPONENT(Camera);

}  // namespace tf
