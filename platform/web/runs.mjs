// The runs of the program on the page: each a fresh instance of the game's WebAssembly with files
// of its own in memory, a game recorded as it is played or a recording watched; what follows the
// end of one; and "Save this session", the session recorded so far.
import { kSavedSession as kSaved } from './page.h';

const kSession = 'session.lanepop';

export class Runs {
  // `canvas` is the game's; `hooks`: say(text), started(run), ended(run, status) once the page
  // shows the end, put(boxes) for each frame put into the canvas, pause(paused), and for a
  // recording watched, watching(moment, length, speed, standing) as the watcher moves; muted(on)
  // when the player switches all sound off or on.
  constructor(canvas, hooks) {
    this.canvas = canvas;
    this.hooks = hooks;
    this.game = null;      // the run going on
    this.recorded = null;  // the last run that recorded a session
    this.after = null;     // what to start once the run going on has ended
    this.muted = false;    // all sound off (M, a pad's north button), from run to run
    this.daily = false;    // the games played are today's game (until the player asks otherwise)
    // The WebAssembly, compiled once; each run is a new instance of it. The one-file page holds
    // it, packed; the page of a site has it fetched once its loading sign shows (make-page.mjs).
    const held = document.getElementById('wasm');
    this.compiled = held ? (async () => {
      const text = atob(held.textContent);
      const packed = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      return WebAssembly.compile(await new Response(stream).arrayBuffer());
    })() : self.lanepopCode;
    this.cannot = reason => held ? `this browser cannot run the game: ${reason}` : reason.message;
  }

  // One run of the program, with `args` and `files` ([name, bytes] pairs) of its own; `goOn`, for
  // a recording watched, is where the run before it asked this one to take the watch on to.
  start(args, files, goOn = null) {
    const run = { startedAt: new Date(), module: null, records: args.includes('--record'),
      daily: args.includes('--daily'),
      watches: args.includes('--replay'), args, files, goOn: null, where: null, ready: false };
    this.game = run;
    if (run.records) this.recorded = run;
    this.hooks.started(run);
    this.compiled.then(wasm => void Lanepop({
      canvas: this.canvas,
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasm, imports).then(instance => done(instance, wasm));
        return {};
      },
      arguments: args,
      print: text => console.log(text),
      printErr: text => {
        console.warn(text);
        this.hooks.say(text);
      },
      preRun: [module => {
        run.module = module;
        for (const [name, bytes] of files) module.FS.writeFile(name, bytes);
      }],
      onRuntimeInitialized: () => {
        run.ready = true;
        if (this.muted) run.module._lanepop_mute(1, 0);
        if (goOn) run.module._lanepop_go_on(...goOn);
      },
      onMute: muted => {
        this.muted = muted;
        this.hooks.muted(muted);
      },
      // Told from within the program's own call: the page's controls change after it returns,
      // once an animation frame, with the last of what it told.
      onWatch: (...where) => {
        if (!run.where) requestAnimationFrame(() => {
          const told = run.where;
          run.where = null;
          if (run === this.game) this.hooks.watching(...told);
        });
        run.where = where;
      },
      // The watcher went back: the program starts over in a new run, which this one hands where
      // to go on to as it ends.
      onGoOn: state => { run.goOn = state; },
      onPut: boxes => this.hooks.put(boxes),
      onPause: paused => this.hooks.pause(paused),
      onExit: status => this.ended(run, status),
      onAbort: reason => {
        this.hooks.say('lanepop: ' + reason);
        this.ended(run, 1);
      },
    }), reason => this.hooks.say('lanepop: ' + this.cannot(reason)));
  }

  // A session played and recorded: today's game with `daily`, by default the kind played last.
  play(daily = this.daily) {
    this.daily = daily;
    this.start(['--window', ...(daily ? ['--daily'] : []), '--record', kSession], []);
  }

  ended(run, status) {
    if (run !== this.game) return;
    this.game = null;
    if (run.goOn && !this.after && status === 0) {
      this.start(run.args, run.files, run.goOn);
    } else if (this.after) {
      const next = this.after;
      this.after = null;
      next();
    } else if (status !== 0 && !run.records) {
      this.play();  // a recording refused: its line stays, and a game can be played again
    } else {
      this.hooks.ended(run, status);
    }
  }

  // The run going on ends as by its window's close button, and `next` starts after it.
  instead(next) {
    if (!this.game) return next();
    this.after = next;
    if (this.game.module) this.game.module._lanepop_close();
  }

  // Plays the recording `file` (a File) as --replay does.
  watch(file) {
    const name = file.name.replace(/[\\/]/g, '_') || 'recording.lanepop';
    file.arrayBuffer().then(bytes => this.watchBytes(name, new Uint8Array(bytes)));
  }

  // Plays the recording `bytes`, named `name`, from `from` seconds in when given.
  watchBytes(name, bytes, from = '') {
    this.instead(() => {
      this.hooks.say('');
      this.start(['--window', '--replay', name, ...(from ? ['--from', from] : [])],
                 [[name, bytes]]);
    });
  }

  // A touch control pressed or let go, for the run going on.
  control(control, key, down) {
    if (this.game && this.game.module) this.game.module._lanepop_control(control, key, down ? 1 : 0);
  }

  // All sound off, or back on (the page's mute buttons, `?muted=1`): in the run going on as M
  // does it, and from one run to the next.
  mute(on) {
    const run = this.game;
    if (run && run.ready) return run.module._lanepop_mute(on ? 1 : 0, 1);  // it tells onMute
    this.muted = on;
    this.hooks.muted(on);
  }

  // The seek bar of a recording watched let go at `moment` (milliseconds).
  seek(moment) {
    if (this.game && this.game.module && this.game.watches) this.game.module._lanepop_seek(moment);
  }

  // The sound of the run going on, allowed to start: a page may start it only in the handler of
  // a player's key or touch.
  letSoundStart() {
    const sdl = this.game && this.game.module && this.game.module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume().catch(() => {});
    }
  }

  // The session recorded so far, as [its run, its bytes]; null, with the reason said, when there
  // is none.
  session() {
    const run = this.recorded;
    if (!run || !run.module) return this.hooks.say('No session has been recorded yet.'), null;
    try {
      if (run !== this.game) return [run, run.module.FS.readFile(kSession)];
      if (!run.module._lanepop_save_session()) return null;  // the program has said why
      const bytes = run.module.FS.readFile(kSaved);
      run.module.FS.unlink(kSaved);
      return [run, bytes];
    } catch (e) {
      return this.hooks.say('No session has been recorded yet.'), null;
    }
  }

  // "Save this session": the session recorded so far, up to the frame shown now (the whole of
  // it once its run has ended), downloaded as lanepop-YYYYMMDD-HHMMSS.lanepop, or for today's
  // game daily-YYYY-MM-DD-HHMMSS.lanepop (its day and time in UTC, as the game's own is).
  save() {
    const saved = this.session();
    if (!saved) return;
    const [run, bytes] = saved;
    const t = run.startedAt;
    const two = n => String(n).padStart(2, '0');
    const link = document.createElement('a');
    link.download = run.daily
      ? `daily-${t.toISOString().slice(0, 10)}-${two(t.getUTCHours())}${two(t.getUTCMinutes())}` +
        `${two(t.getUTCSeconds())}.lanepop`
      : `lanepop-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
        `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.lanepop`;
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/x-lanepop-recording' }));
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
}
