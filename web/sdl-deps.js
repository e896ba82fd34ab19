// SDL's sound calls these runtime functions from its own JavaScript, which the linker cannot see;
// naming them as what a function of ours needs brings them into the page.
mergeInto(LibraryManager.library, {
  crib_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  crib_sdl_runtime: function () {},
});
