// Throughput (MB of input per second) and compression ratio of every compression method,
// beside PackBits (libtiff), zlib levels 1 and 6 and, for one-bit pages, JBIG1, on the same
// data: (a) a 600 dpi A4 text page at 1 bit, (b) the same page as 8-bit grey, (c) a
// photo-like colour image (24 bits; 32 bits for method 242). The lossy colour methods (21,
// 22) also report their quality: the PSNR in dB of the decoded image against the source.
// Each row is repeated (mean, median and spread are shown); a method parameter whose output
// equals that of parameter 0 is dropped as a row that measures nothing new; arguments the
// benchmark library does not know are refused.
#include "bench_pages.h"
#include "compress.h"
#include "decoders.h"

#include <benchmark/benchmark.h>
extern "C" {
#include <jbig.h>
}
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

BenchImage g_mono, g_grey, g_photo24, g_photo32;
constexpr int kRepetitions = 3;

void Report(benchmark::State &state, size_t cbIn, size_t cbOut)
{
    state.counters["MB/s"] =
        benchmark::Counter((double)state.iterations() * cbIn / 1e6, benchmark::Counter::kIsRate);
    state.counters["ratio"] = cbOut ? (double)cbIn / (double)cbOut : 0.0;
}

// One of our methods set up over the whole image, through the entry that
// offers it: the image's header, the work area and an output buffer ample for
// any method.
struct MethodRun
{
    const BenchImage *pImg;
    DWORD dwMethod;
    bool fBits;
    BITMAPINFOHEADER bmi = {};
    std::vector<uint8_t> work, out;

    MethodRun(const BenchImage *p, DWORD dw)
        : pImg(p), dwMethod(dw), fBits(ZVCOMP_METHOD(dw) < 30), out(p->Bytes() * 2 + (1 << 20))
    {
        bmi.biSize = 44;
        bmi.biWidth = (LONG)pImg->cx;
        bmi.biHeight = -(LONG)pImg->cy;
        bmi.biPlanes = 1;
        bmi.biBitCount = (WORD)pImg->bpp;
        bmi.biSizeImage = (DWORD)pImg->Bytes();
        work.resize(fBits
                        ? ZVGetCompressBitsBufferSize(dwMethod, 0, 0, pImg->cx, pImg->cy,
                                                      (LONG)pImg->cx, (LONG)pImg->cy, pImg->bpp, 0)
                        : ZVGetCompressBufferSize(dwMethod, 0, 0, pImg->cx, pImg->cy, &bmi));
    }

    // Compresses the image once into out: the count of bytes, 0 on failure.
    DWORD Run()
    {
        return fBits
                   ? ZVCompressBitsImage(dwMethod, 0, 0, pImg->cx, pImg->cy, (LONG)pImg->cx,
                                         (LONG)pImg->cy, pImg->bpp, 0, pImg->bits.data(),
                                         (LONG)pImg->stride, out.data(), (DWORD)out.size(),
                                         work.data())
                   : ZVCompressImage(dwMethod, 0, 0, pImg->cx, pImg->cy, &bmi, 0, pImg->bits.data(),
                                     out.data(), (DWORD)out.size(), work.data());
    }
};

// One of our methods over the whole image: the compressed bytes, empty on failure.
std::vector<uint8_t> CompressOnce(const BenchImage *pImg, DWORD dwMethod)
{
    MethodRun run(pImg, dwMethod);
    run.out.resize(run.Run());
    return run.out;
}

// PSNR (dB) of a lossy colour method's output against the source, through the
// reference decoders: the decoded U, V and Y planes turned back into red, green
// and blue (source bytes in blue, green, red order). 0 when it cannot be decoded.
double ColourPsnr(const BenchImage *pImg, DWORD dwMethod, const std::vector<uint8_t> &coded)
{
    YuvPlanes pl;
    WORD wMethod = ZVCOMP_METHOD(dwMethod);
    bool ok = wMethod == 21
                  ? DecodeMethod021(coded, pImg->cx, pImg->cy, &pl)
                  : DecodeMethod022(coded, pImg->cx, pImg->cy, ZVCOMP_PARAM(dwMethod), &pl);
    if (!ok)
        return 0;
    size_t cbPixel = pImg->bpp / 8;
    double sum = 0;
    for (uint32_t y = 0; y < pImg->cy; y++)
        for (uint32_t x = 0; x < pImg->cx; x++) {
            size_t i = (size_t)y * pImg->cx + x;
            // u = 2(r - g) + 508, v = 2(b - g) + 508, y = r + 2g + b
            double du = (pl.u[i] - 508) / 2, dv = (pl.v[i] - 508) / 2;
            double g = (pl.y[i] - du - dv) / 4;
            double rgb[3] = {g + du, g, g + dv};
            const uint8_t *p = &pImg->bits[(size_t)y * pImg->stride + x * cbPixel];
            double src[3] = {(double)p[2], (double)p[1], (double)p[0]};
            for (int k = 0; k < 3; k++) {
                double d = std::clamp(rgb[k], 0.0, 255.0) - src[k];
                sum += d * d;
            }
        }
    double mse = sum / (3.0 * pImg->cx * pImg->cy);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// One of our methods over the whole image, through the entry that offers it.
void BenchMethod(benchmark::State &state, const BenchImage *pImg, DWORD dwMethod)
{
    WORD wMethod = ZVCOMP_METHOD(dwMethod);
    MethodRun run(pImg, dwMethod);
    DWORD cb = 0;
    for (auto _ : state) {
        cb = run.Run();
        benchmark::DoNotOptimize(cb);
    }
    if (cb == 0)
        state.SkipWithError("compression failed");
    Report(state, pImg->Bytes(), cb);
    if (cb != 0 && (wMethod == 21 || wMethod == 22))
        state.counters["PSNR_dB"] =
            ColourPsnr(pImg, dwMethod, std::vector<uint8_t>(run.out.begin(), run.out.begin() + cb));
}

void BenchZlib(benchmark::State &state, const BenchImage *pImg, int level)
{
    std::vector<uint8_t> out(compressBound((uLong)pImg->Bytes()));
    uLongf cb = 0;
    for (auto _ : state) {
        cb = (uLongf)out.size();
        compress2(out.data(), &cb, pImg->bits.data(), (uLong)pImg->Bytes(), level);
        benchmark::DoNotOptimize(cb);
    }
    Report(state, pImg->Bytes(), cb);
}

// An in-memory TIFF file for libtiff's PackBits encoder.
struct MemFile
{
    std::vector<uint8_t> data;
    toff_t pos = 0;
};
tsize_t MemRead(thandle_t h, tdata_t p, tsize_t n)
{
    MemFile *f = (MemFile *)h;
    tsize_t k = (tsize_t)std::min<size_t>(n, f->data.size() > f->pos ? f->data.size() - f->pos : 0);
    memcpy(p, f->data.data() + f->pos, k);
    f->pos += k;
    return k;
}
tsize_t MemWrite(thandle_t h, tdata_t p, tsize_t n)
{
    MemFile *f = (MemFile *)h;
    if (f->pos + n > f->data.size())
        f->data.resize(f->pos + n);
    memcpy(f->data.data() + f->pos, p, n);
    f->pos += n;
    return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    MemFile *f = (MemFile *)h;
    f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->data.size() + off;
    return f->pos;
}
int MemClose(thandle_t)
{
    return 0;
}
toff_t MemSize(thandle_t h)
{
    return ((MemFile *)h)->data.size();
}
int MemMap(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}
void MemUnmap(thandle_t, tdata_t, toff_t) {}

void BenchPackBits(benchmark::State &state, const BenchImage *pImg)
{
    // libtiff wants rows without padding: repack the image once, outside the timing.
    uint32_t cbRow = (pImg->cx * (pImg->bpp == 32 ? 24 : pImg->bpp) + 7) / 8;
    std::vector<uint8_t> rows((size_t)cbRow * pImg->cy);
    for (uint32_t y = 0; y < pImg->cy; y++)
        memcpy(&rows[(size_t)y * cbRow], &pImg->bits[(size_t)y * pImg->stride], cbRow);
    uint64_t cb = 0;
    MemFile f;
    f.data.reserve(pImg->Bytes() * 2);
    for (auto _ : state) {
        f.data.clear();
        f.pos = 0;
        TIFF *tif = TIFFClientOpen("mem", "w", (thandle_t)&f, MemRead, MemWrite, MemSeek, MemClose,
                                   MemSize, MemMap, MemUnmap);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pImg->cx);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, pImg->cy);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, pImg->bpp == 1 ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, pImg->bpp >= 24 ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     pImg->bpp >= 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, pImg->cy);
        TIFFWriteEncodedStrip(tif, 0, rows.data(), (tmsize_t)rows.size());
        uint64_t *pCounts = nullptr;
        if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &pCounts) && pCounts)
            cb = pCounts[0];
        TIFFClose(tif);
    }
    Report(state, pImg->Bytes(), (size_t)cb);
}

void JbigOut(unsigned char *, size_t len, void *file)
{
    *(size_t *)file += len;
}

void BenchJbig(benchmark::State &state, const BenchImage *pImg)
{
    size_t cb = 0;
    for (auto _ : state) {
        cb = 0;
        unsigned char *planes[1] = {const_cast<unsigned char *>(pImg->bits.data())};
        jbg_enc_state se;
        jbg_enc_init(&se, pImg->cx, pImg->cy, 1, planes, JbigOut, &cb);
        jbg_enc_out(&se);
        jbg_enc_free(&se);
        benchmark::DoNotOptimize(cb);
    }
    Report(state, pImg->Bytes(), cb);
}

void Register(const std::string &name, void (*fn)(benchmark::State &, const BenchImage *, DWORD),
              const BenchImage *pImg, DWORD dw)
{
    benchmark::RegisterBenchmark(name.c_str(), fn, pImg, dw)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2)
        ->Repetitions(kRepetitions);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    MakeTextPage(&g_mono, &g_grey);
    MakePhoto(1600, 1200, &g_photo24, &g_photo32);

    struct Set
    {
        const char *name;
        const BenchImage *pImg;
        std::vector<DWORD> methods;
        bool fJbig;
    } sets[] = {
        {"a_text_1bit",
         &g_mono,
         {ZVCOMP_MAKEWORD(3, 0), ZVCOMP_MAKEWORD(4, 0), ZVCOMP_MAKEWORD(5, 0),
          ZVCOMP_MAKEWORD(5, 0x8000)},
         true},
        {"b_text_8bit",
         &g_grey,
         {ZVCOMP_MAKEWORD(5, 0), ZVCOMP_MAKEWORD(10, 0), ZVCOMP_MAKEWORD(11, 0),
          ZVCOMP_MAKEWORD(11, 1), ZVCOMP_MAKEWORD(240, 0), ZVCOMP_MAKEWORD(241, 0)},
         false},
        {"c_photo_24bit",
         &g_photo24,
         {ZVCOMP_MAKEWORD(20, 0), ZVCOMP_MAKEWORD(21, 0), ZVCOMP_MAKEWORD(22, 0),
          ZVCOMP_MAKEWORD(22, 2), ZVCOMP_MAKEWORD(30, 0)},
         false},
        {"c_photo_32bit", &g_photo32, {ZVCOMP_MAKEWORD(242, 0)}, false},
    };
    for (const Set &s : sets) {
        for (DWORD dw : s.methods) {
            if (ZVCOMP_PARAM(dw) != 0 &&
                CompressOnce(s.pImg, dw) ==
                    CompressOnce(s.pImg, ZVCOMP_MAKEWORD(ZVCOMP_METHOD(dw), 0))) {
                printf("%s: method %u parameter %u gives the bytes of parameter 0 here: "
                       "dropped\n",
                       s.name, (unsigned)ZVCOMP_METHOD(dw), (unsigned)ZVCOMP_PARAM(dw));
                continue;
            }
            std::string name = std::string(s.name) + "/method_" + std::to_string(ZVCOMP_METHOD(dw));
            if (ZVCOMP_PARAM(dw))
                name += "_p" + std::to_string(ZVCOMP_PARAM(dw));
            Register(name, BenchMethod, s.pImg, dw);
        }
        if (s.pImg == &g_photo32)
            continue;
        benchmark::RegisterBenchmark((std::string(s.name) + "/packbits").c_str(), BenchPackBits,
                                     s.pImg)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->Repetitions(kRepetitions);
        for (int level : {1, 6})
            benchmark::RegisterBenchmark(
                (std::string(s.name) + "/zlib_" + std::to_string(level)).c_str(), BenchZlib, s.pImg,
                level)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(kRepetitions);
        if (s.fJbig)
            benchmark::RegisterBenchmark((std::string(s.name) + "/jbig1").c_str(), BenchJbig,
                                         s.pImg)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(kRepetitions);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
