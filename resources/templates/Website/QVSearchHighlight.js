// Marks a searched word in a page: $('body').highlight(word) wraps each match in
// <span class="highlight">, and $('.highlight').css(name, value) styles the marks. A small
// selector of our own, so that pages need no library.
(function () {
  function Selection(nodes) { this.nodes = nodes; }

  function wrapMatches(node, pattern) {
    if (node.nodeType === 3) {
      var match = pattern.exec(node.data);
      if (!match) return 0;
      var middle = node.splitText(match.index);
      middle.splitText(match[0].length);
      var span = document.createElement("span");
      span.className = "highlight";
      span.appendChild(middle.cloneNode(true));
      middle.parentNode.replaceChild(span, middle);
      return 1;
    }
    if (node.nodeType === 1 && node.childNodes && !/^(script|style|textarea)$/i.test(node.tagName) &&
        node.className !== "highlight") {
      for (var i = 0; i < node.childNodes.length; ++i) i += wrapMatches(node.childNodes[i], pattern);
    }
    return 0;
  }

  Selection.prototype.highlight = function (word) {
    if (!word) return this;
    var escaped = String(word).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    var pattern = new RegExp(escaped, "i");
    for (var i = 0; i < this.nodes.length; ++i) wrapMatches(this.nodes[i], pattern);
    return this;
  };

  Selection.prototype.css = function (name, value) {
    if (/^[0-9A-Fa-f]{6}$/.test(String(value))) value = "#" + value;
    var property = name.replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); });
    for (var i = 0; i < this.nodes.length; ++i) this.nodes[i].style[property] = value;
    return this;
  };

  function select(selector) {
    if (typeof selector !== "string") return new Selection([selector]);
    if (selector.charAt(0) === ".") {
      var found = document.getElementsByClassName ? document.getElementsByClassName(selector.substring(1)) : [];
      return new Selection(Array.prototype.slice.call(found));
    }
    if (selector.charAt(0) === "#") {
      var one = document.getElementById(selector.substring(1));
      return new Selection(one ? [one] : []);
    }
    return new Selection(Array.prototype.slice.call(document.getElementsByTagName(selector)));
  }

  if (typeof window.$ === "undefined") window.$ = select;
})();
