#pragma once
// The visible components: cameras, sprite, mesh, line, particle, trail and light renderers, with
// materials (named colours and floats) and per-renderer property blocks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/render/particles.h"
#include "engine/render/trail.h"
#include "engine/render/view.h"

namespace tf {

class Painter;

// ---- designer values of the particle modules ----
// A number, [min, max], {"curve": ..., "multiplier": k} or {"min": curve, "max": curve}.
template <>
struct FieldCodec<MinMaxCurve> {
    static bool Decode(MinMaxCurve& out, const Json& v, FieldContext& c);
};
// A colour, {"min": colour, "max": colour}, {"gradient": ...} or {"min": gradient, "max": gradient}.
template <>
struct FieldCodec<MinMaxGradient> {
    static bool Decode(MinMaxGradient& out, const Json& v, FieldContext& c);
};

// Named colours ("_Color", "_EmissionColor") and floats.
class Material {
public:
    std::string name;
    std::map<std::string, Color> colors{{"_Color", Color::White()}};
    std::map<std::string, float> floats;

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    Color GetColor(const std::string& n) const;
    void SetColor(const std::string& n, const Color& c) { colors[n] = c; }
    float GetFloat(const std::string& n) const;
    void SetFloat(const std::string& n, float v) { floats[n] = v; }
    bool HasProperty(const std::string& n) const { return colors.count(n) || floats.count(n); }
};
template <>
struct FieldCodec<Material> {
    // { "name": "Lamp", "_Color": [..], "_EmissionColor": [..], "floats": { "_Glow": 1 } }
    static bool Decode(Material& out, const Json& v, FieldContext& c);
};

// Per-renderer overrides that leave the shared material alone.
class MaterialPropertyBlock {
public:
    void SetColor(const std::string& n, const Color& c) { _colors[n] = c; }
    void SetFloat(const std::string& n, float v) { _floats[n] = v; }
    Color GetColor(const std::string& n) const;
    float GetFloat(const std::string& n) const;
    bool HasColor(const std::string& n) const { return _colors.count(n) != 0; }
    bool HasFloat(const std::string& n) const { return _floats.count(n) != 0; }
    bool isEmpty() const { return _colors.empty() && _floats.empty(); }
    void Clear() {
        _colors.clear();
        _floats.clear();
    }

private:
    std::map<std::string, Color> _colors;
    std::map<std::string, float> _floats;
};

// Sorting layers, back to front. Unknown names sort with "Default".
const std::vector<std::string>& SortingLayers();
int SortingLayerValue(const std::string& name);

class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    // Multiplies everything the renderer draws; animators and fades drive it.
    Color tint = Color::White();
    // Materials the renderer was given; `materials()` are this renderer's own copies.
    std::vector<Material> Materials;

    static void Fields(FieldList<Renderer>& f);

    virtual void Draw(Painter& painter) = 0;

    Material* material() { return Materials.empty() ? nullptr : &Materials.front(); }
    std::vector<Material>& materials() { return Materials; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    bool HasPropertyBlock() const { return !_block.isEmpty(); }
    // The block in place, for writers that change one value every frame without copying it.
    MaterialPropertyBlock& propertyBlock() { return _block; }
    // The named colour as drawn: the property block first, then the first material. Every renderer
    // multiplies what it draws by "_Color" (white when neither holds it), so a colour modifier
    // reaches particles, trails and lights as it reaches sprites.
    Color EffectiveColor(const std::string& n) const;
    float EffectiveFloat(const std::string& n) const;
    // Sprites and meshes draw the float "_Glow" (0 none, 1 white-hot) as a lift of their colour
    // towards white, so a material value driven over time is seen.
    Color Glowing(const Color& c) const;
    // Depth for sorting within a layer and order: farther first.
    float SortDepth() const;

protected:
    MaterialPropertyBlock _block;
};

// A PNG picture or a vector shape from content ("render/sprites/Pad.png", "render/shapes/Lander.json").
class SpriteRenderer : public Renderer {
public:
    std::string sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    Vec2 size{0, 0};  // world units; 0 takes the picture's pixels at 100 per unit (shapes: 1)
    BlendMode blend = BlendMode::Alpha;
    static void Fields(FieldList<SpriteRenderer>& f);
    void Draw(Painter& painter) override;
};

// A vector shape coloured by its material: "_Color" times the shape, plus "_EmissionColor".
class MeshRenderer : public Renderer {
public:
    std::string mesh;
    static void Fields(FieldList<MeshRenderer>& f);
    void Draw(Painter& painter) override;
};

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    bool loop = false;
    bool useWorldSpace = false;
    float startWidth = 0.1f, endWidth = 0.1f;
    float widthMultiplier = 1;
    Color startColor = Color::White(), endColor = Color::White();
    static void Fields(FieldList<LineRenderer>& f);
    void SetPositions(std::vector<Vec3> p) { positions = std::move(p); }
    int positionCount() const { return static_cast<int>(positions.size()); }
    void Draw(Painter& painter) override;
};

class ParticleSystem : public Renderer, public ParticleSimulation {
public:
    std::string texture;  // empty: the soft dot
    bool useAutoRandomSeed = true;
    static void Fields(FieldList<ParticleSystem>& f);
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Draw(Painter& painter) override;
    EmitterPose Pose() const;

private:
    bool _playedOnAwake = false;
};

class TrailRenderer : public Renderer, public TrailSimulation {
public:
    static void Fields(FieldList<TrailRenderer>& f);
    void OnEnable() override;
    void LateUpdate() override;
    void Draw(Painter& painter) override;
};

class Light2D : public Renderer {
public:
    Color color = Color::White();
    float intensity = 1;
    float range = 3;
    static void Fields(FieldList<Light2D>& f);
    void Draw(Painter& painter) override;
};

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f, farClipPlane = 1000;
    Color backgroundColor{0.02f, 0.03f, 0.07f, 1};
    float depth = 0;  // cameras draw from low to high depth
    static void Fields(FieldList<Camera>& f);
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // The enabled camera tagged "MainCamera", else the first enabled one.
    static Camera* main();
    CameraView View(int width, int height) const;
    CameraView View() const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // screen.z is the depth in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    float aspect() const;
};

}  // namespace tf
