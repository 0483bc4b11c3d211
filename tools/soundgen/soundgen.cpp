// ============================================================================
//  soundgen — synthesises the game's sounds
//
//      soundgen OUTPUT_DIR
//
//  explosion.wav                              mono, 44.1 kHz, 2.2 s, one shot
//  engine_loop2.wav                           mono, 44.1 kHz, 2 s, seamless loop
//  34526__Tolvar__Nuerburgring_Pit_Lane.flac  mono, 44.1 kHz, 12 s, seamless loop
//  countdown_beep.wav                         mono, 44.1 kHz, 0.2 s: 3, 2 and 1 of the start
//  countdown_go.wav                           mono, 44.1 kHz, 0.6 s: GO, an octave higher
//
//  Levels: the game raises its whole mix (SoundManager's mix volume, about
//  +13 dB) because it plays the engine at a few hundredths of full volume.
//  The engine is written loud (just under full scale), the ambience and the explosion
//  low, so that a race mixes to about -20 dBFS RMS with the engine on top
//  of the pit lane and a shot bursting beside the car still below -1 dBFS.
//
//  Everything comes from fixed seeds and our own random generator, so the
//  output is the same on every machine and every build.
//
//  How the loops stay seamless: every periodic part (harmonics, modulations)
//  completes a whole number of cycles in the loop; noise beds are filtered
//  circularly (the filter runs over the loop once to warm up, then again for
//  real, so its state at the end matches its state at the start); and one-off
//  events (passing cars, tools) are added at their time modulo the loop
//  length, so an event that runs past the end carries on at the start.
// ============================================================================
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    const int    RATE = 44100;
    const double PI   = 3.14159265358979323846;

    typedef std::vector<double> Signal;

    // ---------------------------------------------------------------- tools

    // xorshift64*: small, fast and the same everywhere (std distributions are not).
    class Random
    {
    public:
        explicit Random(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
        uint64_t next()
        {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            return state * 0x2545F4914F6CDD1Dull;
        }
        double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
        double bipolar() { return uniform() * 2.0 - 1.0; }                                       // [-1, 1)
    private:
        uint64_t state;
    };

    // RBJ biquad; coefficients can change per sample (swept filters).
    class Biquad
    {
    public:
        enum Kind { LOWPASS, HIGHPASS, BANDPASS };
        Biquad() : b0(1), b1(0), b2(0), a1(0), a2(0), x1(0), x2(0), y1(0), y2(0) {}
        Biquad(Kind kind, double freq, double q) : Biquad() { set(kind, freq, q); }

        void set(Kind kind, double freq, double q)
        {
            freq = std::min(freq, RATE * 0.45);
            const double w = 2.0 * PI * freq / RATE;
            const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            switch (kind)
            {
            case LOWPASS:  b0 = (1 - cw) / 2; b1 = 1 - cw;    b2 = (1 - cw) / 2; break;
            case HIGHPASS: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
            case BANDPASS: b0 = alpha;        b1 = 0;         b2 = -alpha;       break;
            }
            b0 /= a0; b1 /= a0; b2 /= a0;
            a1 = -2 * cw / a0;
            a2 = (1 - alpha) / a0;
        }
        double process(double x)
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            return y;
        }
    private:
        double b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };

    // Filters a loop circularly: one pass to settle the state, one pass kept.
    void filterLoop(Signal& loop, Biquad filter)
    {
        for (double x : loop)
            filter.process(x);
        for (double& x : loop)
            x = filter.process(x);
    }

    Signal whiteNoise(size_t n, Random& random)
    {
        Signal s(n);
        for (double& x : s)
            x = random.bipolar();
        return s;
    }

    // Pink-ish noise (Kellet's economy filter): softer, more natural beds.
    Signal pinkNoise(size_t n, Random& random)
    {
        Signal s(n);
        double b0 = 0, b1 = 0, b2 = 0;
        for (double& x : s)
        {
            const double w = random.bipolar();
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            x = (b0 + b1 + b2 + w * 0.1848) * 0.25;
        }
        return s;
    }

    double peak(const Signal& s)
    {
        double p = 0;
        for (double x : s)
            p = std::max(p, std::fabs(x));
        return p;
    }

    void normalise(Signal& s, double target)
    {
        const double p = peak(s);
        if (p > 0)
            for (double& x : s)
                x *= target / p;
    }

    void softClip(Signal& s, double drive)
    {
        for (double& x : s)
            x = std::tanh(drive * x) / std::tanh(drive);
    }

    void addCircular(Signal& loop, size_t start, const Signal& event)
    {
        for (size_t i = 0; i < event.size(); ++i)
            loop[(start + i) % loop.size()] += event[i];
    }

    // Largest jump between neighbouring samples inside the loop, and the jump
    // across the seam (last sample to first): a click shows as a seam jump far
    // above the ordinary ones.
    void reportSeam(const char* name, const Signal& loop)
    {
        double largest = 0;
        for (size_t i = 1; i < loop.size(); ++i)
            largest = std::max(largest, std::fabs(loop[i] - loop[i - 1]));
        const double seam = std::fabs(loop.front() - loop.back());
        std::printf("soundgen: %s seam step %.4f, largest step %.4f\n", name, seam, largest);
        if (seam > largest)
        {
            std::fprintf(stderr, "soundgen: %s does not loop cleanly\n", name);
            std::exit(1);
        }
    }

    bool writeFile(const std::string& path, const Signal& s, int format, uint64_t ditherSeed)
    {
        SF_INFO info = {};
        info.samplerate = RATE;
        info.channels   = 1;
        info.format     = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file)
        {
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
            return false;
        }
        // 16-bit with triangular dither: quiet tails fade into noise, not steps.
        Random dither(ditherSeed);
        std::vector<short> pcm(s.size());
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double v = s[i] * 32767.0 + (dither.uniform() - dither.uniform());
            pcm[i] = static_cast<short>(std::lround(std::max(-32768.0, std::min(32767.0, v))));
        }
        const sf_count_t written = sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(file);
        if (written != static_cast<sf_count_t>(pcm.size()))
        {
            std::fprintf(stderr, "soundgen: short write to %s\n", path.c_str());
            return false;
        }
        return true;
    }

    // ---------------------------------------------------------------- explosion
    // A crack, a roaring body whose brightness falls away, a sub-bass thump,
    // a long brown-noise rumble that flutters as it fades, and a few pieces of
    // debris pattering down.
    Signal explosion()
    {
        const size_t n = static_cast<size_t>(2.2 * RATE);
        Random random(0xE8B1051);
        Signal out(n, 0.0);

        Biquad crackFilter(Biquad::HIGHPASS, 900, 0.7);
        Biquad bodyFilter1, bodyFilter2;
        Biquad rumbleFilter(Biquad::LOWPASS, 140, 0.8);
        Biquad flutterFilter(Biquad::LOWPASS, 7, 0.7);
        Biquad debrisFilter(Biquad::BANDPASS, 2200, 2.5);
        Biquad debrisSoften(Biquad::LOWPASS, 4500, 0.7);
        double brown = 0, thumpPhase = 0, debrisEnergy = 0;

        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;

            const double crack = crackFilter.process(random.bipolar()) * (1 - std::exp(-t / 0.0008)) * std::exp(-t / 0.03);

            const double cutoff = 180 + 5200 * std::exp(-t / 0.11);
            bodyFilter1.set(Biquad::LOWPASS, cutoff, 0.9);
            bodyFilter2.set(Biquad::LOWPASS, cutoff * 1.2, 0.6);
            const double body = bodyFilter2.process(bodyFilter1.process(random.bipolar())) *
                                (1 - std::exp(-t / 0.003)) * std::exp(-t / 0.33);

            brown = 0.995 * brown + 0.05 * random.bipolar();
            const double flutter = 1.0 + 2.5 * flutterFilter.process(random.bipolar());
            const double rumble = rumbleFilter.process(brown) * (1 - std::exp(-t / 0.025)) * std::exp(-t / 0.75) * flutter;

            const double thumpFreq = 32 + 75 * std::exp(-t / 0.07);
            thumpPhase += 2 * PI * thumpFreq / RATE;
            const double thump = std::sin(thumpPhase) * (1 - std::exp(-t / 0.002)) * std::exp(-t / 0.2);

            // Debris: sparse short rattles (a few ms of ringing noise each),
            // more of them early on.
            const double debrisChance = 0.0012 * std::exp(-t / 0.5) * (t > 0.12 && t < 1.6 ? 1.0 : 0.0);
            if (random.uniform() < debrisChance)
                debrisEnergy = 0.4 + 0.6 * random.uniform();
            debrisEnergy *= std::exp(-1.0 / (0.006 * RATE));
            const double debris = debrisSoften.process(debrisFilter.process(random.bipolar() * debrisEnergy));

            out[i] = 0.55 * crack + 0.9 * body + 2.4 * rumble + 0.8 * thump + 0.6 * debris;
        }
        normalise(out, 1.0);
        softClip(out, 1.8);          // a little saturation for punch
        // Fade the last 0.3 s so the tail ends on true silence.
        const size_t fade = static_cast<size_t>(0.3 * RATE);
        for (size_t i = 0; i < fade; ++i)
            out[n - fade + i] *= 0.5 + 0.5 * std::cos(PI * static_cast<double>(i) / fade);
        normalise(out, 0.28);        // -11 dBFS: -1 dBFS through the mix volume, beside the listener
        return out;
    }

    // ---------------------------------------------------------------- engine
    // A four-cylinder at a steady mid rev: crank at 23 Hz, firing at 46 Hz.
    // Half-order harmonics give the uneven burble, two broad resonances
    // (exhaust, intake) colour it, a little vibrato and swell keep it alive,
    // and combustion noise pulses with every firing.
    Signal engineLoop()
    {
        const size_t n     = 2 * RATE;       // 2 s
        const double crank = 23.0;           // 46 cycles per loop, so half orders make 23
        const double vibratoRate = 1.5;      // 3 cycles per loop
        const double vibratoDepth = 0.5;     // radians of crank phase
        const double swellRate = 0.5;        // 1 cycle per loop
        Random random(0xE61E);

        struct Partial { double order, amplitude, phase; };
        std::vector<Partial> partials;
        for (int h = 1; h * 0.5 * crank < 5000; ++h)
        {
            const double order = h * 0.5;
            const double freq  = order * crank;
            double a = 0.12 / std::pow(order, 0.75);
            if (h == 4)  a = 1.0;             // firing order 2
            if (h == 8)  a = 0.55;            // order 4
            if (h == 12) a = 0.3;             // order 6
            if (h == 2)  a = 0.35;            // crank order 1
            if (h == 1)  a = 0.18;            // half order: cylinder-to-cylinder unevenness
            const double colour = 1.0 + 1.2 * std::exp(-std::pow((freq - 380) / 140, 2)) +
                                  0.5 * std::exp(-std::pow((freq - 1150) / 280, 2));
            const double rolloff = 1.0 / (1.0 + std::pow(freq / 1800, 2));
            partials.push_back({ order, a * colour * rolloff, random.uniform() * 2 * PI });
        }

        // Combustion noise, periodic in the loop, gated by the firing pulses.
        Signal noise = whiteNoise(n, random);
        filterLoop(noise, Biquad(Biquad::HIGHPASS, 250, 0.7));
        filterLoop(noise, Biquad(Biquad::LOWPASS, 2800, 0.7));

        Signal out(n, 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double crankPhase = 2 * PI * crank * t + vibratoDepth * std::sin(2 * PI * vibratoRate * t);
            double tone = 0;
            for (const Partial& p : partials)
                tone += p.amplitude * std::sin(p.order * crankPhase + p.phase);
            const double pulse = std::pow(0.5 + 0.5 * std::cos(2 * crankPhase), 6);
            const double swell = 1.0 + 0.07 * std::sin(2 * PI * swellRate * t);
            out[i] = swell * (tone + 0.5 * pulse * noise[i]);
        }
        normalise(out, 1.0);
        softClip(out, 1.4);
        normalise(out, 0.98);        // just under full scale: the game plays it at a few hundredths
        return out;
    }

    // ---------------------------------------------------------------- pit lane
    // A bed of air and distant crowd, two cars idling in the garages, cars
    // passing on the track beyond (pitch falling as they go by), impact
    // wrenches and the odd clank of a tool.
    Signal passingCar(double duration, double firing, double level, Random& random)
    {
        const size_t n = static_cast<size_t>(duration * RATE);
        Signal s(n, 0.0);
        Biquad tyre(Biquad::BANDPASS, 900, 0.8);
        Biquad air(Biquad::LOWPASS, 1800, 0.7);
        double phase = 0;
        const double middle = duration / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double d = (t - middle) / 0.6;
            const double closeness = 1.0 / (1.0 + d * d);                       // loudest when nearest
            const double edge = std::sin(PI * static_cast<double>(i) / n);      // starts and ends at zero
            const double doppler = 1.0 + 0.09 * -std::tanh((t - middle) / 0.4); // higher coming, lower going
            phase += 2 * PI * firing * doppler / RATE;
            double tone = 0;
            for (int h = 1; h <= 10; ++h)
                tone += std::sin(h * phase + h * 1.3) / (h * (1.0 + 0.15 * h * closeness));
            const double rush = air.process(tyre.process(random.bipolar()));
            s[i] = level * closeness * edge * edge * (0.5 * tone + 1.6 * rush);
        }
        return s;
    }

    Signal impactWrench(double duration, double level, Random& random)
    {
        const size_t n = static_cast<size_t>(duration * RATE);
        Signal s(n, 0.0);
        Biquad body(Biquad::BANDPASS, 2300, 3.0);
        Biquad whine(Biquad::BANDPASS, 5200, 6.0);
        const double hammer = 27;   // blows per second
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double env = std::min(1.0, t / 0.02) * std::min(1.0, (duration - t) / 0.06);
            const double blowPhase = std::fmod(t * hammer, 1.0);
            const double blow = std::exp(-blowPhase * 9.0);
            const double x = random.bipolar();
            s[i] = level * env * (blow * body.process(x) * 2.2 + 0.35 * whine.process(x));
        }
        return s;
    }

    Signal clank(double level, Random& random)
    {
        const size_t n = static_cast<size_t>(0.7 * RATE);
        Signal s(n, 0.0);
        const double freqs[]  = { 512, 1337, 2719, 4127, 6230 };
        const double decays[] = { 0.28, 0.16, 0.09, 0.05, 0.03 };
        const double amps[]   = { 0.5, 0.8, 0.6, 0.35, 0.2 };
        Biquad click(Biquad::HIGHPASS, 2000, 0.7);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            double ring = 0;
            for (int k = 0; k < 5; ++k)
                ring += amps[k] * std::sin(2 * PI * freqs[k] * t) * std::exp(-t / decays[k]);
            const double hit = click.process(random.bipolar()) * std::exp(-t / 0.004);
            s[i] = level * (ring * std::min(1.0, t / 0.0005) + hit);
        }
        return s;
    }

    Signal pitLane()
    {
        const double seconds = 12.0;
        const size_t n = static_cast<size_t>(seconds * RATE);
        Random random(0x9171A4E);
        Signal out(n, 0.0);

        // Air and far crowd: pink noise, band-limited, breathing twice a loop.
        Signal bed = pinkNoise(n, random);
        filterLoop(bed, Biquad(Biquad::HIGHPASS, 120, 0.7));
        filterLoop(bed, Biquad(Biquad::LOWPASS, 2500, 0.6));
        Signal wind = whiteNoise(n, random);
        filterLoop(wind, Biquad(Biquad::LOWPASS, 350, 0.7));
        filterLoop(wind, Biquad(Biquad::LOWPASS, 350, 0.7));
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            out[i] += 0.12 * bed[i] * (1.0 + 0.25 * std::sin(2 * PI * 2 * t / seconds));
            out[i] += 0.6 * wind[i] * (1.0 + 0.4 * std::sin(2 * PI * 3 * t / seconds + 1.0));
        }

        // Two idling engines in the garages; whole cycles per loop (f * 12 s integral).
        struct Idler { double crank, level, lope; };
        const Idler idlers[] = { { 14.25, 0.05, 0.5 }, { 11.5, 0.035, 0.75 } };
        for (const Idler& idle : idlers)
            for (size_t i = 0; i < n; ++i)
            {
                const double t = static_cast<double>(i) / RATE;
                const double phase = 2 * PI * idle.crank * t + 0.8 * std::sin(2 * PI * idle.lope * t);
                double tone = 0;
                for (int h = 1; h <= 16; ++h)
                    tone += std::sin(0.5 * h * phase + h) / std::pow(h, 0.9) * (h == 4 ? 2.5 : 1.0);
                out[i] += idle.level * tone;
            }

        // Cars passing on the track beyond the pit wall.
        struct Pass { double start, duration, firing, level; };
        const Pass passes[] = { { 0.4, 3.2, 205, 0.42 }, { 3.9, 2.8, 240, 0.32 },
                                { 6.6, 3.6, 180, 0.48 }, { 10.2, 3.0, 225, 0.38 } };   // the last one wraps
        for (const Pass& p : passes)
            addCircular(out, static_cast<size_t>(p.start * RATE), passingCar(p.duration, p.firing, p.level, random));

        // Impact wrenches and tools from the garages.
        addCircular(out, static_cast<size_t>(2.3 * RATE), impactWrench(0.75, 0.10, random));
        addCircular(out, static_cast<size_t>(3.35 * RATE), impactWrench(0.45, 0.08, random));
        addCircular(out, static_cast<size_t>(8.9 * RATE), impactWrench(0.9, 0.09, random));
        addCircular(out, static_cast<size_t>(5.2 * RATE), clank(0.12, random));
        addCircular(out, static_cast<size_t>(9.95 * RATE), clank(0.08, random));
        addCircular(out, static_cast<size_t>(11.6 * RATE), clank(0.1, random));

        normalise(out, 0.23);        // -13 dBFS peak, about -29 dBFS RMS: a bed under the engine
        return out;
    }
}

namespace
{
    // ---------------------------------------------------------------- countdown
    // A start-light beep: a square-ish tone (odd harmonics, falling off
    // fast) with a 5 ms attack and an exponential release, so it starts and
    // ends at zero without a click. Written at a moderate level: the game
    // plays it flat (2D) over the mix.
    Signal beep(double freq, double seconds, double level)
    {
        const size_t n = static_cast<size_t>(seconds * RATE);
        Signal s(n, 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double attack = std::min(1.0, t / 0.005);
            const double release = std::exp(-4.0 * t / seconds) * std::min(1.0, (seconds - t) / 0.01);
            double tone = 0;
            for (int h = 1; h <= 7; h += 2)
                tone += std::sin(2.0 * PI * freq * h * t) / (h * h);
            s[i] = level * attack * release * tone;
        }
        return s;
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];

    const Signal boom = explosion();
    const Signal engine = engineLoop();
    const Signal pit = pitLane();
    reportSeam("engine_loop2.wav", engine);
    reportSeam("pit lane ambience", pit);

    const bool ok = writeFile(dir + "/explosion.wav", boom, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1) &&
                    writeFile(dir + "/engine_loop2.wav", engine, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2) &&
                    writeFile(dir + "/34526__Tolvar__Nuerburgring_Pit_Lane.flac", pit,
                              SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3) &&
                    writeFile(dir + "/countdown_beep.wav", beep(880.0, 0.2, 0.35), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4) &&
                    writeFile(dir + "/countdown_go.wav", beep(1760.0, 0.6, 0.35), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5);
    return ok ? 0 : 1;
}
