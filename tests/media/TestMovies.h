// Movies for the tests and benchmarks, written by FFmpeg's own encoders: frame i is
// filled with testFrameColor(i).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QColor>
#include <QImage>
#include <stdexcept>
#include <string>

namespace movietest {

// Generates movies whose frames are each one flat colour, so a test can tell which frame it sees
// from a single pixel. The writer paints an RGB image, converts it to the encoder's YUV format,
// encodes it and passes the packets to the muxer, then flushes the encoder before closing the
// file. Hues advance by 30 degrees, so the default 12 frames all differ and frame 12 would repeat
// frame 0.
inline QColor testFrameColor(int i) { return QColor::fromHsv((i * 30) % 360, 255, 230); }

enum class Kind { Mpeg4Avi, MjpegMov };

// Writes a movie of `frames` frames of w x h pixels at `fps` frames per second.
inline void writeTestMovie(const std::string& path, Kind kind, int w = 160, int h = 120, int frames = 12,
                           int fps = 12) {
    const bool mjpeg = kind == Kind::MjpegMov;
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, mjpeg ? "mov" : "avi", path.c_str()) < 0 || !oc)
        throw std::runtime_error("no muxer");
    const AVCodec* enc = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!enc) throw std::runtime_error("no encoder");
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(enc);
    c->width = w;
    c->height = h;
    // One tick is one frame, which lets the loop use the frame index as the timestamp.
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    c->gop_size = 4;
    c->bit_rate = 4000000;
    // Fixed-quantiser mode: quality 2, scaled to lambda units, is held for each frame to keep the
    // colours close to the originals.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
    // Some containers keep the codec headers once in the file header instead of in the packets.
    // The encoder must know this before it is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, enc, nullptr) < 0) throw std::runtime_error("encoder does not open");
    // Copied only after opening, when the encoder has filled in its extradata.
    avcodec_parameters_from_context(st->codecpar, c);
    st->time_base = c->time_base;
    if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) throw std::runtime_error("cannot write " + path);
    if (avformat_write_header(oc, nullptr) < 0) throw std::runtime_error("no header");
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, c->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    // Takes packets until the encoder wants more input or, after the flush, has no more. Writing
    // the header may change the stream's time base, so timestamps are rescaled for each packet.
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    for (int i = 0; i < frames; ++i) {
        QImage rgb(w, h, QImage::Format_RGB888);
        rgb.fill(testFrameColor(i));
        const std::uint8_t* src[1] = {rgb.constBits()};
        // QImage pads rows to four bytes: a width of 10 takes 30 bytes of pixels but a stride of
        // 32.
        int stride[1] = {int(rgb.bytesPerLine())};
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        av_frame_make_writable(f);
        sws_scale(sws, src, stride, 0, h, f->data, f->linesize);
        f->pts = i;
        f->quality = c->global_quality;
        avcodec_send_frame(c, f);
        drain();
    }
    // A null frame starts the flush. The packets held back must be drained before the trailer is
    // written, or the last frames would be lost.
    avcodec_send_frame(c, nullptr);
    drain();
    av_write_trailer(oc);
    av_packet_free(&pkt);
    av_frame_free(&f);
    sws_freeContext(sws);
    avcodec_free_context(&c);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

// Whether two colours are within tol in each component (the encoders are lossy).
inline bool near(QColor a, QColor b, int tol = 24) {
    // Neighbouring test colours differ by about 115 in one component, (230, 0, 0) against (230,
    // 115, 0) for frames 0 and 1, so a tolerance of 24 still tells them apart.
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace movietest
