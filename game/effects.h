// Lanepop: the short-lived effect objects that the flying shell leaves behind.
#pragma once

#include <memory>
#include <vector>

// An effect object: ages one step a tick and draws itself. When it has faded out, Update
// marks it finished and UpdateEffects takes it out of the list after the pass.
class TParticle
{
  public:
    virtual ~TParticle() = default;
    virtual void Draw() = 0;
    virtual void Update() = 0;
    bool Finished() const { return finished_; }

  protected:
    void Remove() { finished_ = true; }

  private:
    bool finished_ = false;
};

// A trail mark of the flying shell: fades by 0.1 a tick and flattens as it fades.
class TShellPath : public TParticle
{
  public:
    void Draw() override;
    void Update() override;

    float x = 0;
    float y = 0;
    float alpha = 0;
    int graphic = 0;  // frame of shellImage
};

// The marker of one pop, with its points: fades by 0.025 a tick while the burst grows.
class TPopping : public TParticle
{
  public:
    void Draw() override;
    void Update() override;

    float x = 0;
    float y = 0;
    float alpha = 1;
    int graphic = 0;  // frame of popImage: 0, 1 or 2
    int score = 0;
};

// Update every effect object once, first to last, dropping those that finished. Once a tick.
void UpdateEffects();
// Draw every effect object, first to last, so later ones lie on top. Once a frame of play.
void DrawEffects();
