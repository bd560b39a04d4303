// Loaded into a synced app page (index.html) by sync_fixtures.sh: each
// apple-touch-startup-image link's picture loaded, and its size against the
// media query's device size times the pixel ratio; each icon link's picture
// loaded. Reports in <pre id="result">, one line a link.
const expected = (media) => {
  const number = (name) => Number((media.match(new RegExp(name + ':\\s*([0-9.]+)')) || [])[1]);
  const w = number('device-width'), h = number('device-height'), r = number('-webkit-device-pixel-ratio');
  const landscape = /orientation:\s*landscape/.test(media);
  return landscape ? [h * r, w * r] : [w * r, h * r];
};
const load = (link, check) => new Promise((done) => {
  const image = new Image();
  image.onload = () => done(check(image));
  image.onerror = () => done('not loaded ' + link.getAttribute('href'));
  image.src = link.href;
});
const startup = [...document.querySelectorAll('link[rel="apple-touch-startup-image"]')].map((link) => load(link, (image) => {
  const [w, h] = expected(link.media);
  return (image.naturalWidth === w && image.naturalHeight === h ? 'ok ' : 'size ') + link.getAttribute('href') + ' ' +
         image.naturalWidth + 'x' + image.naturalHeight + ' for ' + w + 'x' + h;
}));
const icons = [...document.querySelectorAll('link[rel~="icon"]')].map((link) => load(link, (image) =>
  (image.naturalWidth > 0 ? 'ok icon ' : 'empty icon ') + link.getAttribute('href')));
Promise.all([...startup, ...icons]).then((lines) => {
  const result = document.createElement('pre');
  result.id = 'result';
  result.textContent = (startup.length ? lines : ['no startup image links']).join('\n');
  document.body.appendChild(result);
});
